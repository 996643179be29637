# What the real renderer makes of the part buffers and the ground marks.
extends "../support/draw_case.gd"

const PIXELS := 128

var viewport := SubViewport.new()
var stamps := SandStamps.new()


func before() -> void:
	super()
	viewport.size = Vector2i(PIXELS, PIXELS)
	viewport.transparent_bg = true
	viewport.own_world_3d = true
	viewport.render_target_update_mode = SubViewport.UPDATE_ALWAYS
	Engine.get_main_loop().root.add_child(viewport)


func after() -> void:
	viewport.free()
	super()


func picture() -> Image:
	for i in 2:
		await RenderingServer.frame_post_draw
	return viewport.get_texture().get_image()


## Draws the queued stamps without blending, so that each pixel is what the shader makes of one triangle.
func picture_of_stamps(fragment := "") -> Image:
	var canvas := Node2D.new()
	var shader := Shader.new()
	shader.code = "shader_type canvas_item; render_mode blend_disabled; void fragment() { %s }" % fragment
	canvas.material = ShaderMaterial.new()
	canvas.material.shader = shader
	canvas.draw.connect(func(): stamps.flush(canvas.get_canvas_item(), RID()))
	viewport.add_child(canvas)
	return await picture()


func expect_pixels(image: Image, pixels: Dictionary) -> void:
	for pixel: Vector2i in pixels:
		near(image.get_pixelv(pixel), pixels[pixel], pixel, 0.03)


func test_a_multimesh_shows_a_part_where_it_was_posed() -> void:
	var def := model({kind = KIND_GENERATOR}, ["TURRET"])
	put(place(def, 20, -10), {aim_yaw = PI / 4})
	place(def, -30, 30, 1)
	drawer.set_team_colors([Color.BLUE, Color.RED])
	frame()

	var bar := MultiMeshInstance3D.new()
	bar.multimesh = MultiMesh.new()
	bar.multimesh.transform_format = MultiMesh.TRANSFORM_3D
	bar.multimesh.use_colors = true
	bar.multimesh.mesh = BoxMesh.new()
	bar.multimesh.mesh.size = Vector3(4, 1, 30)
	bar.multimesh.instance_count = drawer.count_of(def)
	bar.multimesh.buffer = parts.buffer(0)
	bar.material_override = StandardMaterial3D.new()
	bar.material_override.shading_mode = BaseMaterial3D.SHADING_MODE_UNSHADED
	bar.material_override.vertex_color_use_as_albedo = true
	var camera := Camera3D.new()
	camera.set_orthogonal(PIXELS, 1, 100)
	camera.transform = Transform3D(rx(-PI / 2), Vector3.UP * 50)
	viewport.add_child(bar)
	viewport.add_child(camera)

	expect_pixels(await picture(), {
		Vector2i(84 + 8, 54 + 8): Color.BLUE, Vector2i(84 - 8, 54 - 8): Color.BLUE, Vector2i(84 + 8, 54 - 8): Color(0, 0, 0, 0),
		Vector2i(34, 94 + 12): Color.RED, Vector2i(34 + 4, 94): Color(0, 0, 0, 0),
	})


func test_stamps_reach_the_ground_texture() -> void:
	stamps.disc(ZERO, 500, 1)
	stamps.clear()
	stamps.configure(2, 32)
	stamps.segment(Vector3(-22, 9, -22), at(-2, -22), 4, 0.5)
	stamps.disc(at(16.25, -15.75), 10, 0.8)
	stamps.configure(1, 64)
	stamps.scorch(at(0.5, 32.5), 20, 0.6)
	same(stamps.pending(), 3)

	var nothing := Color(0, 0, 0, 0)
	var track := Color(0.5, 0.5, 0.5, 1)
	expect_pixels(await picture_of_stamps(), {
		Vector2i(20, 16): track, Vector2i(59, 23): track, Vector2i(19, 20): nothing, Vector2i(60, 20): nothing, Vector2i(40, 24): nothing,
		Vector2i(96, 32): Color(0.8, 0, 1, 1), Vector2i(106, 32): Color(0.4, 0, 1, 1), Vector2i(96, 17): Color(0.2, 0, 1, 1), Vector2i(117, 32): nothing,
		Vector2i(64, 96): Color(0, 0, 0.6, 0), Vector2i(54, 96): Color(0, 0, 0.3, 0), Vector2i(64, 117): nothing,
	})
	same(stamps.pending(), 0)


func test_stamps_carry_their_texture_coordinates() -> void:
	stamps.configure(2, 0)
	stamps.segment(at(10, 10), at(10, 50), 10, 1, 30)
	stamps.disc(at(40, 40), 5, 1)
	expect_pixels(await picture_of_stamps("COLOR = vec4(UV.x / 100.0, UV.y, UV.x, 1.0);"), {
		Vector2i(27, 20): Color(0.3, 0.125, 1), Vector2i(12, 80): Color(0.6, 0.875, 1), Vector2i(80, 80): Color(0, 0.5, 0.2),
	})
