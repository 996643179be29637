// Takes apart the instance colour that the drawer writes.
shader_type spatial;

void fragment() {
	float heat_steps = floor(COLOR.r / 2.0);
	vec3 team = vec3(COLOR.r - 2.0 * heat_steps, COLOR.gb);
	// An alpha from 0.5 up marks a construction site; below that, it carries damage and glow.
	bool is_site = COLOR.a >= 0.5;
	ALBEDO = is_site ? mix(team, vec3(1.0), 0.6) : team;
	EMISSION = vec3(1.0, 0.35, 0.05) * heat_steps / 31.0 + (is_site ? vec3(0.0) : team * COLOR.a);
}
