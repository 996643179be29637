# Defines engine_interface: the engine's C header and its method hashes, written by the engine itself.

if(GODOT)
    find_program(engine ${GODOT} PATHS ${PROJECT_SOURCE_DIR} NO_CACHE REQUIRED)
else()
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/tools/find-engine
                    OUTPUT_VARIABLE engine OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

set(generated ${PROJECT_BINARY_DIR}/engine)
set(hash_script ${PROJECT_SOURCE_DIR}/tools/engine_hashes.gd)
file(MAKE_DIRECTORY ${generated})

add_custom_command(
    OUTPUT ${generated}/gdextension_interface.h ${generated}/engine_hashes.h
    COMMAND ${engine} --headless --quiet --dump-gdextension-interface --dump-extension-api
    COMMAND ${engine} --headless --quiet --quit-after 1 --script ${hash_script}
    WORKING_DIRECTORY ${generated}
    DEPENDS ${engine} ${hash_script}
    COMMENT "Asking the engine for its C interface"
    VERBATIM)

add_library(engine_interface INTERFACE ${generated}/gdextension_interface.h ${generated}/engine_hashes.h)
target_include_directories(engine_interface SYSTEM INTERFACE ${generated})
