# Thin targets over the CMake presets. Each one installs what it needs, the engine included.

# Looked for on first use, and only once.
ENGINE = $(eval ENGINE := $(or $(shell GODOT='$(GODOT)' tools/find-engine),$(error no engine)))$(ENGINE)
MINIMUM = $(if $(filter 4.6.%,$(shell '$(ENGINE)' --version)),-DRTS_MIN_ENGINE=4.6,-URTS_MIN_ENGINE)
WERROR ?= OFF
SOURCES = $(shell find src tests -name '*.h' -o -name '*.cpp')

.PHONY: demo addon test bench dist format format-check release sanitize clean

demo: addon
	@'$(ENGINE)' --path . --audio-driver Dummy $(if $(DISPLAY)$(WAYLAND_DISPLAY),,--headless)

# Puts the library into this repository's own Godot project.
addon: release
	@cmake --install build/release --prefix . >/dev/null
	@mkdir -p .godot && echo res://addons/rts_native/rts_native.gdextension >.godot/extension_list.cfg

# ONLY=terrain runs one file, and ONLY=terrain:test_clear_walks one test.
# With an engine of your own, GODOT_RELEASE names its release template.
test: format-check release sanitize
	@tools/require python3 nm:binutils xvfb-run:xvfb xauth prlimit:util-linux
	@cmake --build --preset release --target test_support
	@cmake --build --preset sanitize --target test_support
	@tests/run --engine '$(ENGINE)' $(ONLY)

bench: addon
	@'$(ENGINE)' --path . --headless --script bench/bench.gd -- $(ONLY)

dist: release
	@rm -rf build/dist
	@cmake --install build/release --prefix build/dist --strip >/dev/null
	@cp -r doc_classes build/dist/addons/rts_native/
	@install -D --mode=644 docs/integration.md build/dist/addons/rts_native/docs/integration.md
	@tar -C build/dist -czf build/rts_native.tar.gz addons
	@echo "Packed build/rts_native.tar.gz: unpack it in a Godot project's folder."

format:
	@tools/require clang-format-14
	@clang-format-14 -i $(SOURCES)

format-check:
	@tools/require clang-format-14
	@clang-format-14 --dry-run --Werror $(SOURCES)

release sanitize:
	@tools/require g++ cmake ninja:ninja-build
	@cmake --preset $@ --log-level=WARNING -DGODOT='$(ENGINE)' $(MINIMUM) -DRTS_WERROR=$(WERROR) >/dev/null
	@touch build/.gdignore
	@cmake --build --preset $@

clean:
	rm -rf build .godot addons/rts_native/librts_native.so addons/rts_native/rts_native.gdextension
