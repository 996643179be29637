## The terrain's mesh, and the texture that tracks and scorches pile up in.
extends MeshInstance3D

## How far from the centre the ground is shown and marked.
const EXTENT := 256.0
const PIXELS_PER_UNIT := 4.0

var stamps := SandStamps.new()
var _marks := SubViewport.new()
var _canvas := Node2D.new()


func _init(terrain: TerrainNative) -> void:
	stamps.configure(PIXELS_PER_UNIT, EXTENT)
	_marks.size = Vector2i.ONE * int(2 * EXTENT * PIXELS_PER_UNIT)
	_marks.transparent_bg = true
	_marks.render_target_clear_mode = SubViewport.CLEAR_MODE_ONCE
	_marks.render_target_update_mode = SubViewport.UPDATE_ALWAYS
	_canvas.material = CanvasItemMaterial.new()
	_canvas.material.blend_mode = CanvasItemMaterial.BLEND_MODE_PREMULT_ALPHA
	_canvas.draw.connect(func() -> void: stamps.flush(_canvas.get_canvas_item(), RID()))
	_marks.add_child(_canvas)
	add_child(_marks)

	mesh = _build_mesh(terrain)
	material_override = ShaderMaterial.new()
	material_override.shader = preload("ground.gdshader")
	material_override.set_shader_parameter("marks", _marks.get_texture())
	material_override.set_shader_parameter("extent", EXTENT)


func _process(_delta: float) -> void:
	_canvas.queue_redraw()


## Samples lie just inside each tile's edges, so that the strips between tiles become the cliffs.
func _build_mesh(terrain: TerrainNative) -> Mesh:
	var lines := []
	for start in range(-EXTENT, EXTENT, 8):
		lines.append_array([start + 0.01, start + 4.0, start + 7.99])
	var surface := SurfaceTool.new()
	surface.begin(Mesh.PRIMITIVE_TRIANGLES)
	surface.set_smooth_group(-1)
	for row in lines.size():
		for column in lines.size():
			var point := Vector3(lines[column], 0, lines[row])
			surface.add_vertex(point + Vector3.UP * terrain.height_at(point))
			if row > 0 and column > 0:
				for back: int in [lines.size() + 1, lines.size(), 0, lines.size() + 1, 0, 1]:
					surface.add_index(row * lines.size() + column - back)
	surface.generate_normals()
	return surface.commit()
