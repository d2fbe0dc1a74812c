#pragma once
// GLSL sources of the built-in programs of the GL backend.

namespace engine::gl {

// The lines ahead of a lit program's stage: separable stages (one vertex stage shared by every lit
// fragment stage) meet by the locations AT(n) gives their outputs and inputs.
inline const char* kLitLinkedPrelude = "#version 330 core\n#define AT(n)\n";
inline const char* kLitSeparablePrelude =
    "#version 330 core\n#extension GL_ARB_separate_shader_objects : enable\n#define AT(n) layout(location = n)\n";

// Every lit program's vertex stage, after a prelude (and, for a separable stage, the declaration of what
// it writes for the rasteriser).
inline const char* kLitVertexBody = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uUvST;
AT(0) out vec3 vNormal;
AT(1) out vec2 vUv;
AT(2) out vec4 vColor;
AT(3) out vec4 vLightPos;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vNormal = uNormalMat * aNormal;
  vUv = aUv * uUvST.xy + uUvST.zw;
  vColor = aColor;
  vLightPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// Lambert from one directional light, hemispheric ambient (a little brighter from above), optional
// percentage-closer shadows from the light's depth map, and a self-lit share (emission). Compiled once per
// shadow filter (SHADOW_TAPS 0, 1, 4 or 9) and with or without a texture (TEXTURED 0 or 1), both defined
// after a prelude ahead of this text: a software rasteriser runs both sides of a branch, so a choice made by a uniform
// would pay for every lookup of every filter.
inline const char* kLitFragmentBody = R"(
// Only what a variant reads is declared: a separable stage keeps every input it declares, and each
// costs the rasteriser an interpolation per pixel.
AT(0) in vec3 vNormal;
AT(2) in vec4 vColor;
#if TEXTURED
AT(1) in vec2 vUv;
#endif
#if SHADOW_TAPS > 0
AT(3) in vec4 vLightPos;
#endif
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uEmission;
out vec4 fragColor;
#if SHADOW_TAPS > 0
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
float Shadow(float ndotl) {
  vec3 p = vLightPos.xyz / vLightPos.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float bias = mix(0.004, 0.0015, ndotl);
  float lit = 0.0;
  // Each lookup is a bilinear 2x2 comparison already: 1 tap is a hard-ish edge, 4 taps half a texel
  // apart cover a 3x3 footprint, 9 taps a full texel apart the softest 4x4.
#if SHADOW_TAPS >= 9
  for (int x = -1; x <= 1; ++x)
    for (int y = -1; y <= 1; ++y)
      lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z - bias));
  lit /= 9.0;
#elif SHADOW_TAPS >= 4
  for (int x = 0; x < 2; ++x)
    for (int y = 0; y < 2; ++y)
      lit += texture(uShadowMap, vec3(p.xy + (vec2(x, y) - 0.5) * uShadowTexel, p.z - bias));
  lit /= 4.0;
#else
  lit = texture(uShadowMap, vec3(p.xy, p.z - bias));
#endif
  return mix(1.0 - uShadowStrength, 1.0, lit);
}
#else
float Shadow(float ndotl) { return 1.0; }
#endif
void main() {
#if TEXTURED
  vec4 base = texture(uTex, vUv) * uColor * vColor;
#else
  vec4 base = uColor * vColor;
#endif
  vec3 n = normalize(vNormal);
  float ndotl = max(dot(n, -uLightDir), 0.0);
  float shadow = Shadow(ndotl);
  vec3 ambient = uAmbient * (0.85 + 0.15 * n.y);
  vec3 light = ambient + uLightColor * ndotl * shadow;
  // Soft knee: faces turned to a bright sun keep their colour instead of clipping toward white.
  light = min(light, vec3(0.85) + (light - vec3(0.85)) * 0.3);
  vec3 lit = base.rgb * light;
  fragColor = vec4(mix(lit, base.rgb, uEmission), base.a);
}
)";

inline const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * uModel * vec4(aPos, 1.0); }
)";

inline const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// Lines and particles: world positions with per-vertex colour; particles are round (uShape 1).
inline const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

inline const char* kColorFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform int uShape;
uniform sampler2D uTex;
out vec4 fragColor;
void main() {
  vec4 c = vColor;
  if (uShape == 1) {
    float d = length(vUv * 2.0 - 1.0);
    if (d > 1.0) discard;
    c.a *= smoothstep(1.0, 0.8, d);
  } else {
    c *= texture(uTex, vUv);
  }
  fragColor = c;
}
)";

// Screen-space UI: positions in pixels, origin bottom-left.
inline const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uAlphaTex;
out vec4 fragColor;
void main() {
  vec4 t = texture(uTex, vUv);
  fragColor = uAlphaTex == 1 ? vec4(vColor.rgb, vColor.a * t.r) : vColor * t;
}
)";

// Full-screen triangle for copies and image effects.
inline const char* kBlitVertex = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  uv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kEffectPrelude = R"(#version 330 core
in vec2 uv;
out vec4 fragColor;
uniform sampler2D _MainTex;
)";

inline const char* kBlitFragmentBody = R"(
void main() { fragColor = texture(_MainTex, uv); }
)";

// A frame filtered down: uTaps x uTaps bilinear taps spread over one output pixel's footprint in the
// source (uFootprint, in texture coordinates), each averaging the 2 x 2 texels around it.
inline const char* kDownscaleFragmentBody = R"(
uniform vec2 uFootprint;
uniform int uTaps;
void main() {
  vec4 sum = vec4(0.0);
  for (int y = 0; y < uTaps; ++y)
    for (int x = 0; x < uTaps; ++x)
      sum += texture(_MainTex, uv + ((vec2(x, y) + 0.5) / float(uTaps) - 0.5) * uFootprint);
  fragColor = sum / float(uTaps * uTaps);
}
)";

}  // namespace engine::gl
