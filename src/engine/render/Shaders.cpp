// GLSL ES 3.00 only: the context may report a newer version, nothing above 3.00 is used.

#include "engine/render/Shaders.h"

#include <algorithm>
#include <string>

#include "engine/render/Mat4.h"

namespace engine {

namespace {

// The vertex and fragment stages light with the same point and spot lights, so both take
// this one block after their own declarations. A draw's lights come per pixel first, then
// per vertex. Everything a light needs that does not change per pixel comes worked out
// (one over the range squared, one over the width of the cone's edge), and a point light
// has no direction and a cone cosine of -2, which makes its cone factor exactly 1 without
// a branch: llvmpipe runs both sides of every branch.
const char* kPointAndSpotLights = R"(uniform int uLightCount;
uniform vec4 uLightPos[8];    // camera-relative position, 1 / range^2
uniform vec4 uLightDir[8];    // direction the light points (zero for point lights), cosine of the half cone (-2: point light)
uniform vec4 uLightColor[8];  // colour times intensity, 1 / width of the cone's soft edge in cosine
uniform vec3 uAmbient;
uniform vec3 uDirDir;         // direction the directional light shines
uniform vec3 uDirColor;

vec3 spotOrPoint(int i, vec3 p, vec3 n) {
    vec3 toLight = uLightPos[i].xyz - p;
    float d2 = dot(toLight, toLight);
    vec3 l = toLight * inversesqrt(max(d2, 1e-8));
    float f = max(1.0 - d2 * uLightPos[i].w, 0.0);
    float c = clamp((dot(-l, uLightDir[i].xyz) - uLightDir[i].w) * uLightColor[i].w, 0.0, 1.0);
    return uLightColor[i].rgb * (max(dot(n, l), 0.0) * f * f * (c * c * (3.0 - 2.0 * c)));
}

)";

// Each variant is one program with its light count fixed when it is compiled, so the
// per-pixel loop unrolls and no pixel pays for lights it does not have.
const char* kLitVertexHead = R"(invariant gl_Position;
precision highp float;
precision highp int;
in vec3 aPosition;
in vec3 aNormal;
in vec4 aColor;
in vec2 aUv;
uniform mat4 uModel;        // object to world, relative to the camera position
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform vec4 uTexST;
uniform vec3 uFog;          // start, 1 / (end - start), 1 with fog (0 without)
uniform float uGround;      // 1 where this draw's upward faces take the ground cover and wetness
uniform float uWetness;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec4 uCover;        // the ground cover's colour and how much of it lies on upward faces
out vec4 vColor;            // the material's colour times the vertex's; lit and covered when VERTEX_COLOR_LIT
out vec3 vAir;              // fog, ground cover, wet sheen
#if TEXTURED
out vec2 vUv;
#endif
#if LIT && !VERTEX_COLOR_LIT
out vec3 vLight;            // per vertex: everything; per pixel: the lights left to the vertices
#endif
#if PER_PIXEL
out vec3 vPos;
out vec3 vNormal;
#endif
#ifdef SHADOW_MAP
uniform mat4 uShadowMatrix; // camera-relative world to the shadow map's coordinates and depth
out vec3 vShadow;
#endif

)";

// Drawn without a texture or lights per pixel, a mesh's colour, lit and covered, is worked
// out at its vertices: its faces are one colour each and face one way, so that colour is the
// same across a face, and each pixel only takes it (and the air before it) instead of
// working it out again.
const char* kLitVertexMain = R"(void main() {
    vec4 wp = uModel * vec4(aPosition, 1.0);
    vColor = uColor * aColor;
#if TEXTURED
    vUv = aUv * uTexST.xy + uTexST.zw;
#endif
#if LIT
    vec3 n = normalize(uNormalMatrix * aNormal);
    vec3 light = vec3(0.0);
    for (int i = PIXEL_LIGHTS; i < uLightCount; ++i) light += spotOrPoint(i, wp.xyz, n);
#if PER_PIXEL
    vPos = wp.xyz;
    vNormal = n;
#endif
#if !PER_PIXEL || SUN_PER_VERTEX
    light += uAmbient + uDirColor * max(dot(n, -uDirDir), 0.0);
#endif
#if !VERTEX_COLOR_LIT
    vLight = light;
#endif
#endif
    float dist = length(wp.xyz);
    vAir = vec3(clamp((dist - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z, 0.0, 0.0);
#if LIT
    // Snow and rain lie on what faces up; a wet face mirrors the horizon at a glancing view.
    float up = smoothstep(0.6, 0.95, n.y) * uGround;
    float glance = 1.0 - max(dot(n, wp.xyz / -max(dist, 1e-3)), 0.0);
    vAir.yz = vec2(up, up * uWetness * glance * glance * glance * glance);
#endif
#if VERTEX_COLOR_LIT
    vColor.rgb = mix(vColor.rgb, uCover.rgb, up * uCover.a) * (1.0 - 0.45 * up * uWetness) * light + uEmission;
#endif
#ifdef SHADOW_MAP
    vShadow = (uShadowMatrix * wp).xyz;
#endif
    gl_Position = uViewProj * wp;
}
)";

// Goes after the defines that LitProgram::build writes, which hold the #version line. The #if
// conditions round the inputs mirror those round the vertex head's outputs, so change both
// together or a variant stops linking. Both stages use highp because uniforms they share, such as
// uCover, must agree in precision. covered() darkens with wetness: at vAir.y 1 and uWetness 1 a
// face keeps 0.55 of its colour. aired() adds the sheen before the fog, so at vAir.x 1 the pixel
// is exactly uFogColor.
const char* kLitFragmentHead = R"(precision highp float;
precision highp int;
in vec4 vColor;
in vec3 vAir;
#if TEXTURED
in vec2 vUv;
#endif
#if LIT && !VERTEX_COLOR_LIT
in vec3 vLight;
#endif
#if PER_PIXEL
in vec3 vPos;
in vec3 vNormal;
#endif
uniform vec4 uColor;
uniform vec3 uEmission;
uniform sampler2D uTexture;
uniform vec3 uFogColor;
uniform vec4 uCover;        // the ground cover's colour and how much of it lies on upward faces
uniform float uWetness;
uniform vec3 uHorizon;
out vec4 fragColor;

vec3 covered(vec3 c) { return mix(c, uCover.rgb, vAir.y * uCover.a) * (1.0 - 0.45 * vAir.y * uWetness); }
vec3 aired(vec3 c) { return mix(c + uHorizon * vAir.z, uFogColor, vAir.x); }
#ifdef SHADOW_MAP
in vec3 vShadow;
uniform highp sampler2DShadow uShadowMap;
// How much of the sun reaches the pixel: one comparison, filtered between the four nearest
// texels' results, a soft edge a texel wide (every further tap costs as much again on a
// software renderer). Past the far end of the map's depth a receiver lies behind every
// caster, so its depth is held at the far end, which a cleared texel still passes.
float sunLit() { return texture(uShadowMap, vec3(vShadow.xy, min(vShadow.z, 1.0))); }
#endif

)";

// With VERTEX_COLOR_LIT the light, cover and emission are already in vColor, so applying them here
// would count them twice. With SUN_PER_VERTEX vLight already holds the ambient and the sun; the
// plain per-pixel variants add both here. ADDED starts from zero and only dims by the fog, since
// mixing in uFogColor again would brighten what is already drawn. Back faces turn their normal
// round, so both sides of a face can be lit. The loop runs to PIXEL_LIGHTS without asking
// uLightCount, so all those light slots must hold valid values.
const char* kLitFragmentMain = R"(void main() {
#if VERTEX_COLOR_LIT
    fragColor = vec4(aired(vColor.rgb), vColor.a);
#else
#if TEXTURED
    vec4 base = vColor * texture(uTexture, vUv);
#else
    vec4 base = vColor;
#endif
#if !LIT
    fragColor = vec4(mix(base.rgb, uFogColor, vAir.x), base.a);
#elif !PER_PIXEL
    fragColor = vec4(aired(covered(base.rgb) * vLight + uEmission), base.a);
#else
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#if ADDED
    vec3 light = vec3(0.0);
#elif SUN_PER_VERTEX
    vec3 light = vLight;
#elif defined(SHADOW_MAP)
    vec3 light = uAmbient + vLight + uDirColor * (max(dot(n, -uDirDir), 0.0) * sunLit());
#else
    vec3 light = uAmbient + vLight + uDirColor * max(dot(n, -uDirDir), 0.0);
#endif
    for (int i = 0; i < PIXEL_LIGHTS; ++i) light += spotOrPoint(i, vPos, n);
#if ADDED
    fragColor = vec4(covered(base.rgb) * light * (1.0 - vAir.x), 0.0);
#else
    fragColor = vec4(aired(covered(base.rgb) * light + uEmission), base.a);
#endif
#endif
#endif
}
)";

// There is no model matrix: positions must already be in the space uViewProj starts from, which is
// pixels after useForScreen.
const char* kUnlitVertex = R"(#version 300 es
precision highp float;
precision highp int;
in vec3 aPosition;
in vec4 aColor;
in vec2 aUv;
uniform mat4 uViewProj;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// mediump is allowed here beside a highp vertex stage because the two share no uniform. The colour
// is not multiplied by its alpha, so the caller's blend function has to do that where it is
// wanted.
const char* kUnlitFragment = R"(#version 300 es
precision mediump float;
precision mediump int;
in vec4 vColor;
in vec2 vUv;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// vProj is passed on undivided. The division by w has to happen per pixel, since a triangle may
// reach behind the projector, where w passes through zero and divided values could not be
// interpolated.
const char* kProjectorVertex = R"(#version 300 es
precision highp float;
precision highp int;
in vec3 aPosition;
in vec3 aNormal;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uProjector;   // camera-relative world to the projector's clip space
out vec4 vProj;
out vec3 vNormal;
void main() {
    vec4 wp = uModel * vec4(aPosition, 1.0);
    vProj = uProjector * wp;
    vNormal = normalize(uNormalMatrix * aNormal);
    gl_Position = uViewProj * wp;
}
)";

// The w test comes before the division, or points behind the projector would be mirrored into its
// frustum. The edge is full up to radius 0.6 and gone at 1, so the corners of the square frustum
// stay black: at radius 0.8 smoothstep gives 0.5 and half the light is left. The depth fade does
// the same from 0.3 to 1. Alpha is multiplied into the colour and 1 is written out, so the
// blending need not read it. uDirection is not normalized here and must come in at unit length.
const char* kProjectorFragment = R"(#version 300 es
precision highp float;
precision highp int;
in vec4 vProj;
in vec3 vNormal;
uniform vec3 uDirection;   // where the projector looks
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    if (vProj.w <= 0.0) discard;
    vec3 ndc = vProj.xyz / vProj.w;
    if (any(greaterThan(abs(ndc), vec3(1.0)))) discard;
    vec2 uv = ndc.xy * 0.5 + 0.5;
    // Soft round edge and fading with distance, like the beam of a lamp.
    float edge = 1.0 - smoothstep(0.6, 1.0, length(ndc.xy));
    float fade = 1.0 - smoothstep(0.3, 1.0, ndc.z);
    float facing = max(dot(normalize(vNormal), -uDirection), 0.0);
    vec4 t = texture(uTexture, uv) * uColor;
    fragColor = vec4(t.rgb * t.a * edge * fade * facing, 1.0);
}
)";

// The sky: one triangle over the whole view at the far plane, drawn after the opaque meshes
// so only the pixels they left pay for it. Its ray runs through the camera's frustum.
const char* kSkyVertex = R"(#version 300 es
precision highp float;
uniform vec3 uForward;
uniform vec3 uRight;        // camera right times the tangent of half the horizontal view
uniform vec3 uUp;           // camera up times the tangent of half the vertical view
out vec3 vRay;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vRay = uForward + p.x * uRight + p.y * uUp;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(#version 300 es
precision highp float;
in vec3 vRay;
uniform vec3 uSky;
uniform vec3 uHorizon;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    float h = normalize(vRay).y;
    vec3 sky = mix(uHorizon, uSky, smoothstep(0.0, 0.5, h));
    // The haze of the distance at the horizon, the colour the fog gives far ground.
    fragColor = vec4(mix(uFogColor, sky, smoothstep(-0.01, 0.12, h)), 1.0);
}
)";

}  // namespace

// The vertex stage has no attributes and makes its corners (-1,-1), (3,-1) and (-1,3) from
// gl_VertexID, so a draw needs three vertices starting at 0. Its depth is exactly 1, so over a
// depth buffer cleared to 1 the depth test must accept equal values.
bool SkyProgram::build(std::string& error) {
    if (!program.build(kSkyVertex, kSkyFragment, error)) return false;
    ShaderProgram& p = program;
    forward = p.uniform("uForward"), right = p.uniform("uRight"), up = p.uniform("uUp");
    sky = p.uniform("uSky"), horizon = p.uniform("uHorizon"), fogColor = p.uniform("uFogColor");
    return true;
}

// Reduces the five shadings to three base ones plus flags, turns these into preprocessor defines,
// and compiles the same sources under them. The order of the first steps matters, because shading
// and shadowed are overwritten on the way.
bool LitProgram::build(Shading shading, int pixelLights, bool textured, bool shadowed, std::string& error) {
    // Both flags are taken before shading is overwritten below; afterwards Added and PixelLamps
    // look the same as PerPixel.
    const bool added = shading == Shading::Added;
    const bool sunPerVertex = shading == Shading::PixelLamps;
    // This must also see the caller's shading. Only plain PerPixel works out the sun in the
    // fragment stage, where a shadow can be applied: PixelLamps has it mixed into vLight and Added
    // has none.
    shadowed = shadowed && shading == Shading::PerPixel;
    // At least one light, since an added pass without any would draw nothing new: 0 becomes 1 and
    // 5 becomes 2.
    if (added) shading = Shading::PerPixel, pixelLights = std::clamp(pixelLights, 1, kMaxAddedLights);
    if (sunPerVertex) shading = Shading::PerPixel, pixelLights = std::clamp(pixelLights, 1, kMaxLightsPerDraw);
    // Unlit and PerVertex get 0, so the vertex loop, which starts at PIXEL_LIGHTS, takes the whole
    // list. With PerPixel, 2 pixel lights and uLightCount 5, the vertices take lights 2, 3 and 4.
    pixelLights = shading == Shading::PerPixel ? std::clamp(pixelLights, 0, kMaxLightsPerDraw) : 0;
    // #version has to be the first line of a shader, so it leads this string and the heads leave
    // it out. The switches read by #if are written as 0 or 1, because GLSL ES does not treat an
    // undefined name there as 0. SHADOW_MAP is tested for being defined, so it is left out
    // altogether when off.
    const std::string defines = std::string("#version 300 es\n#define TEXTURED ") + (textured ? "1" : "0") +
                                "\n#define LIT " + (shading == Shading::Unlit ? "0" : "1") +
                                "\n#define PER_PIXEL " + (shading == Shading::PerPixel ? "1" : "0") +
                                "\n#define ADDED " + (added ? "1" : "0") +
                                "\n#define SUN_PER_VERTEX " + (sunPerVertex ? "1" : "0") +
                                "\n#define PIXEL_LIGHTS " + std::to_string(pixelLights) +
                                "\n#define VERTEX_COLOR_LIT " +
                                (shading == Shading::PerVertex && !textured ? "1" : "0") + "\n" +
                                (shadowed ? "#define SHADOW_MAP 1\n" : "");
    // The light block follows the head because it relies on the head's precision statements; a
    // fragment shader has no default precision for float.
    const std::string vertex = defines + kLitVertexHead + kPointAndSpotLights + kLitVertexMain;
    const std::string fragment = defines + kLitFragmentHead + kPointAndSpotLights + kLitFragmentMain;
    if (!program.build(vertex.c_str(), fragment.c_str(), error)) return false;
    ShaderProgram& p = program;
    // A uniform that a variant does not use gives -1, and GL ignores an upload to location -1. A
    // caller can therefore set the same uniforms for each variant, such as uTexture for an
    // untextured one.
    model = p.uniform("uModel"), normalMatrix = p.uniform("uNormalMatrix"), viewProj = p.uniform("uViewProj");
    texST = p.uniform("uTexST"), color = p.uniform("uColor"), emission = p.uniform("uEmission");
    texture = p.uniform("uTexture"), ambient = p.uniform("uAmbient");
    dirDir = p.uniform("uDirDir"), dirColor = p.uniform("uDirColor"), lightCount = p.uniform("uLightCount");
    // The name of an array gives the location of its first element, from which one glUniform4fv
    // call can fill several.
    lightPos = p.uniform("uLightPos"), lightDir = p.uniform("uLightDir"), lightColor = p.uniform("uLightColor");
    fog = p.uniform("uFog"), fogColor = p.uniform("uFogColor"), ground = p.uniform("uGround");
    cover = p.uniform("uCover"), wetness = p.uniform("uWetness"), horizon = p.uniform("uHorizon");
    // shadowed has been narrowed above, so a request with another shading leaves both at -1.
    if (shadowed) {
        shadowMatrix = p.uniform("uShadowMatrix"), shadowMap = p.uniform("uShadowMap");
    }
    return true;
}

// Needs a successful build first, which sets both locations. The GL state set here stays after the
// call, so later passes that need depth testing or culling must turn them on again.
void UnlitProgram::useForScreen(int width, int height) {
    // Must come before the uniform uploads, which go to the program in use.
    glUseProgram(program.id());
    auto ortho = Mat4::ortho(width, height).toFloat();
    // GL_FALSE means no transposing, so the matrix data must be laid out column by column.
    glUniformMatrix4fv(viewProj, 1, GL_FALSE, ortho.data());
    // A sampler takes the number of a texture unit, not a texture's name.
    glUniform1i(texture, 0);
    // Leaves unit 0 selected, so a texture the caller binds next lands where the sampler reads.
    glActiveTexture(GL_TEXTURE0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
}

bool UnlitProgram::build(std::string& error) {
    // On failure the locations are left untouched, so the program must not be used.
    if (!program.build(kUnlitVertex, kUnlitFragment, error)) return false;
    viewProj = program.uniform("uViewProj");
    texture = program.uniform("uTexture");
    return true;
}

bool ProjectorProgram::build(std::string& error) {
    if (!program.build(kProjectorVertex, kProjectorFragment, error)) return false;
    ShaderProgram& p = program;
    model = p.uniform("uModel"), normalMatrix = p.uniform("uNormalMatrix"), viewProj = p.uniform("uViewProj");
    // uProjector leads to the projector's clip space and only places the texture; uViewProj leads
    // to the camera's and places the mesh on screen.
    projector = p.uniform("uProjector"), direction = p.uniform("uDirection"), color = p.uniform("uColor");
    texture = p.uniform("uTexture");
    return true;
}

}  // namespace engine
