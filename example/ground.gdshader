// Sand, darkened by the marks that SandStamps draws: red is a track's depth, and blue a scorch.
shader_type spatial;
render_mode cull_disabled;

uniform sampler2D marks;
uniform float extent;

varying vec3 world;

void vertex() {
	world = VERTEX;
}

void fragment() {
	vec3 mark = texture(marks, (world.xz + extent) / (2.0 * extent)).rgb;
	vec3 sand = mix(vec3(0.66, 0.56, 0.4), vec3(0.76, 0.68, 0.52), clamp(world.y / 6.0, 0.0, 1.0));
	ALBEDO = sand * (1.0 - 0.3 * min(mark.r, 0.8)) * (1.0 - 0.75 * max(mark.b - mark.r, 0.0));
	ROUGHNESS = 1.0;
}
