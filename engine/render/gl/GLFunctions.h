/*
 * Turns lists of OpenGL functions into one function pointer per entry, held per thread, and
 * declares the loaders that fill them. The first list is what a context must offer; the other two
 * hold functions that a context may lack, so their pointers can stay null and their users have to
 * know what was loaded. With a context current, a thread calls Load or LoadWith first, then
 * LoadSeparateStages, then LoadProgramBinaries, all through the same loader. A pointer filled on
 * one thread says nothing about the same name on another.
 */
#pragma once
// OpenGL 3.3 core entry points, loaded through SDL_GL_GetProcAddress once a context exists (works for
// GLX and EGL contexts alike). Call them as gl::Clear(...). Each thread has its own set: one that draws
// with a context of its own (the shader warm-up's) loads them through that context's window system.
#include <SDL2/SDL_opengl.h>

namespace engine::gl {

// An entry pairs a pointer type with the GL name less its gl prefix, and X stands for whatever
// macro the list is expanded with, so one line here serves any number of uses. Types ending in an
// underscore are the aliases made below from the GL 1.x prototypes; naming them before they exist
// works because a macro body is only looked up where it is expanded. A function goes in this list
// only if the renderer cannot run without it, since Load fails when one is absent. Each line but
// the last needs its backslash, and a // comment inside would swallow the entries after it.
#define TOVRIK_GL_FUNCTIONS(X)                                                     \
  X(PFNGLGETSTRINGPROC_, GetString)                                                 \
  X(PFNGLGETINTEGERVPROC_, GetIntegerv)                                             \
  X(PFNGLGETERRORPROC_, GetError)                                                   \
  X(PFNGLVIEWPORTPROC_, Viewport)                                                   \
  X(PFNGLSCISSORPROC_, Scissor)                                                     \
  X(PFNGLCLEARCOLORPROC_, ClearColor)                                               \
  X(PFNGLCLEARPROC_, Clear)                                                         \
  X(PFNGLCLEARDEPTHPROC_, ClearDepth)                                               \
  X(PFNGLENABLEPROC_, Enable)                                                       \
  X(PFNGLDISABLEPROC_, Disable)                                                     \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                                  \
  X(PFNGLDEPTHFUNCPROC_, DepthFunc)                                                 \
  X(PFNGLDEPTHMASKPROC_, DepthMask)                                                 \
  X(PFNGLCOLORMASKPROC_, ColorMask)                                                 \
  X(PFNGLPOLYGONOFFSETPROC_, PolygonOffset)                                         \
  X(PFNGLREADPIXELSPROC_, ReadPixels)                                               \
  X(PFNGLPIXELSTOREIPROC_, PixelStorei)                                             \
  X(PFNGLFINISHPROC_, Finish)                                                       \
  X(PFNGLGENTEXTURESPROC_, GenTextures)                                             \
  X(PFNGLDELETETEXTURESPROC_, DeleteTextures)                                       \
  X(PFNGLBINDTEXTUREPROC_, BindTexture)                                             \
  X(PFNGLTEXIMAGE2DPROC_, TexImage2D)                                               \
  X(PFNGLTEXSUBIMAGE2DPROC_, TexSubImage2D)                                         \
  X(PFNGLTEXPARAMETERIPROC_, TexParameteri)                                         \
  X(PFNGLTEXPARAMETERFVPROC_, TexParameterfv)                                       \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                          \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                        \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                                \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                          \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                                \
  X(PFNGLBUFFERDATAPROC, BufferData)                                                \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                          \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                      \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                                \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                      \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                      \
  X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, DisableVertexAttribArray)                    \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                              \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                        \
  X(PFNGLDRAWELEMENTSPROC_, DrawElements)                                           \
  X(PFNGLDRAWARRAYSPROC_, DrawArrays)                                               \
  X(PFNGLCREATESHADERPROC, CreateShader)                                            \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                            \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                          \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                              \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                                    \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                          \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                            \
  X(PFNGLFENCESYNCPROC, FenceSync)                                                  \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync)                                        \
  X(PFNGLDELETESYNCPROC, DeleteSync)                                                \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                                \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                              \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                            \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                                  \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                            \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                          \
  X(PFNGLRELEASESHADERCOMPILERPROC, ReleaseShaderCompiler)                          \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                                \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                                \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                                  \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                                  \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                                  \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                                  \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                                  \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                                \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                                    \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                    \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                      \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                                \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                      \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                            \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                      \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                        \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                    \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                              \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                                    \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                              \
  X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, RenderbufferStorageMultisample)        \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)                                      \
  X(PFNGLDRAWBUFFERPROC_, DrawBuffer)                                               \
  X(PFNGLCULLFACEPROC_, CullFace)                                                   \
  X(PFNGLFRONTFACEPROC_, FrontFace)                                                 \
  X(PFNGLREADBUFFERPROC_, ReadBuffer)                                               \
  X(PFNGLGENQUERIESPROC, GenQueries)                                                \
  X(PFNGLDELETEQUERIESPROC, DeleteQueries)                                          \
  X(PFNGLBEGINQUERYPROC, BeginQuery)                                                \
  X(PFNGLENDQUERYPROC, EndQuery)                                                    \
  X(PFNGLGETQUERYOBJECTIVPROC, GetQueryObjectiv)                                    \
  X(PFNGLGETQUERYOBJECTUI64VPROC, GetQueryObjectui64v)

// GL 1.x functions have no PFN typedefs in the headers; make them from the prototypes.
using PFNGLGETSTRINGPROC_ = decltype(&::glGetString);
using PFNGLGETINTEGERVPROC_ = decltype(&::glGetIntegerv);
using PFNGLGETERRORPROC_ = decltype(&::glGetError);
using PFNGLVIEWPORTPROC_ = decltype(&::glViewport);
using PFNGLSCISSORPROC_ = decltype(&::glScissor);
using PFNGLCLEARCOLORPROC_ = decltype(&::glClearColor);
using PFNGLCLEARPROC_ = decltype(&::glClear);
using PFNGLCLEARDEPTHPROC_ = decltype(&::glClearDepth);
using PFNGLENABLEPROC_ = decltype(&::glEnable);
using PFNGLDISABLEPROC_ = decltype(&::glDisable);
using PFNGLDEPTHFUNCPROC_ = decltype(&::glDepthFunc);
using PFNGLDEPTHMASKPROC_ = decltype(&::glDepthMask);
using PFNGLCOLORMASKPROC_ = decltype(&::glColorMask);
using PFNGLPOLYGONOFFSETPROC_ = decltype(&::glPolygonOffset);
using PFNGLREADPIXELSPROC_ = decltype(&::glReadPixels);
using PFNGLPIXELSTOREIPROC_ = decltype(&::glPixelStorei);
using PFNGLFINISHPROC_ = decltype(&::glFinish);
using PFNGLGENTEXTURESPROC_ = decltype(&::glGenTextures);
using PFNGLDELETETEXTURESPROC_ = decltype(&::glDeleteTextures);
using PFNGLBINDTEXTUREPROC_ = decltype(&::glBindTexture);
using PFNGLTEXIMAGE2DPROC_ = decltype(&::glTexImage2D);
using PFNGLTEXSUBIMAGE2DPROC_ = decltype(&::glTexSubImage2D);
using PFNGLTEXPARAMETERIPROC_ = decltype(&::glTexParameteri);
using PFNGLTEXPARAMETERFVPROC_ = decltype(&::glTexParameterfv);
using PFNGLDRAWELEMENTSPROC_ = decltype(&::glDrawElements);
using PFNGLDRAWARRAYSPROC_ = decltype(&::glDrawArrays);
using PFNGLDRAWBUFFERPROC_ = decltype(&::glDrawBuffer);
using PFNGLREADBUFFERPROC_ = decltype(&::glReadBuffer);
using PFNGLCULLFACEPROC_ = decltype(&::glCullFace);
using PFNGLFRONTFACEPROC_ = decltype(&::glFrontFace);

// Separate shader stages (GL 4.1): optional.
#define TOVRIK_GL_SEPARATE_STAGE_FUNCTIONS(X)                                      \
  X(PFNGLGENPROGRAMPIPELINESPROC, GenProgramPipelines)                              \
  X(PFNGLDELETEPROGRAMPIPELINESPROC, DeleteProgramPipelines)                        \
  X(PFNGLBINDPROGRAMPIPELINEPROC, BindProgramPipeline)                              \
  X(PFNGLUSEPROGRAMSTAGESPROC, UseProgramStages)                                    \
  X(PFNGLACTIVESHADERPROGRAMPROC, ActiveShaderProgram)                              \
  X(PFNGLPROGRAMPARAMETERIPROC, ProgramParameteri)

// Program binaries (GL 4.1, GLES 3.0): optional.
#define TOVRIK_GL_PROGRAM_BINARY_FUNCTIONS(X)                                      \
  X(PFNGLGETPROGRAMBINARYPROC, GetProgramBinary)                                    \
  X(PFNGLPROGRAMBINARYPROC, ProgramBinary)

// Makes one declaration from one list entry: X(PFNGLCLEARPROC_, Clear) becomes extern thread_local
// PFNGLCLEARPROC_ Clear; and, being in this namespace, is called as gl::Clear without clashing
// with the global glClear. The semicolon is part of the macro because the lists put nothing
// between their entries. extern only declares: each pointer also needs exactly one thread_local
// definition of the same type in a source file, or its first use fails to link.
#define TOVRIK_GL_DECLARE(type, name) extern thread_local type name;
// Expanded only here, after the aliases above, since the pointer types must be known by now. The
// optional pointers are declared whatever the context supports, so code that uses them compiles
// everywhere and a wrong call shows only at run time. A name belongs in one list only: declaring
// it twice would pass, but defining it twice from the same lists would not. ProgramParameteri is
// the case to watch, as it stands with the separate stages while program binaries need it too. The
// helper macro is dropped afterwards; the lists stay defined for other expansions.
TOVRIK_GL_FUNCTIONS(TOVRIK_GL_DECLARE)
TOVRIK_GL_SEPARATE_STAGE_FUNCTIONS(TOVRIK_GL_DECLARE)
TOVRIK_GL_PROGRAM_BINARY_FUNCTIONS(TOVRIK_GL_DECLARE)
#undef TOVRIK_GL_DECLARE

// Loads every entry point; false (naming the first missing one in `missing`) when the context lacks one.
bool Load(const char** missing);
// The same for the calling thread through another loader (a context of another window system API).
bool LoadWith(void* (*getProcAddress)(const char*), const char** missing);
// Loads the separate-stage entry points when the current context is GL 4.1 or later (after Load, through
// the same loader; null: SDL's); false leaves them null.
bool LoadSeparateStages(void* (*getProcAddress)(const char*) = nullptr);
// Loads the program-binary entry points (and ProgramParameteri) when the current context has at least one
// binary format (after Load and LoadSeparateStages, through the same loader; null: SDL's); false leaves the
// binary ones null.
bool LoadProgramBinaries(void* (*getProcAddress)(const char*) = nullptr);

}  // namespace engine::gl
