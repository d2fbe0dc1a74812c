#pragma once
// Internal to engine/render/gl: gets a software rasteriser's program code compiled before the first frame
// needs it. Such a driver compiles a program's code at the first draw that uses it with a given state (its
// target's formats, blending, depth test, the sampled picture's format and sampling, the vertex format),
// 20-100 ms each, one after the other on the thread that draws. The warm-up draws one tiny triangle of
// each kind in a list (GLDrawStates: FirstFrameDraws) on a few background threads, each with a context of
// its own on EGL without a window (the targets are framebuffers of the same formats; the window's is a
// pbuffer of its pixel format), so the driver compiles them side by side and stores the code in its shader
// cache, where the game's own context then finds it. Every draw links through the game's program cache
// (GLProgramCache), so the game's own passes take their programs as binaries and compile no source after
// it. It changes nothing the game draws.
//
// A warm-up that drew everything leaves a mark in the driver's cache folder (named after the draws, their
// sources and the game's executable, and holding the driver's name and version): a later start with that
// cache skips the warm-up, which would only find what it draws there and cost the start its threads. An
// emptied cache folder loses the mark too; a mark of another driver is not taken (MarkSays).
//
// The threads start at once and never touch the game's context; only the calling thread calls DrawHere
// (the game's thread, which takes a share of the draws in its own context while it would only wait) and
// Finish.
// Without EGL, without contexts that need no surface, on a driver that is not a software rasteriser, or
// when a draw fails, it does what it can and Finish reports it (the game then compiles what is missing
// itself, as without the warm-up).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/render/gl/GLDrawStates.h"

namespace engine::gl {

class ProgramCache;

class GLWarmUp {
 public:
  struct Options {
    std::vector<DrawState> draws;
    int maxSamples = 4;           // the game's multisampling cap (the driver's own maximum applies too)
    bool separateStages = true;   // the game links its lit programs as separate stages where it can
    int windowAlphaBits = 0;      // the window's pixel format: 8-bit red, green and blue, and this alpha
    std::string eglLibrary = "libEGL.so.1";
    std::string mark;  // the file that tells a later start the cache is warm ("": none)
    std::string programFolder;  // the game's program cache ("": programs are not kept)
    // Helpers drawing side by side. Each helper's context holds about 5 MB while it draws: a game that
    // draws a share itself (DrawHere) needs one fewer.
    int threads = 2;
  };

  // True when the game's windows make their GL contexts through GLX (SDL's X11 video driver, EGL not
  // forced), the only kind the warm-up may run beside: its own EGL display breaks an EGL display of SDL's
  // in the same process (the driver crashes in the next window SDL makes after the warm-up ended its
  // display), so offscreen, Wayland and EGL-forced windows go without it. Asks SDL once its video is up.
  static bool SafeBesideWindows();
  // The mark for these draws in the driver's shader cache folder ("" when the driver keeps no cache).
  static std::string MarkFor(const std::vector<DrawState>& draws);
  // Starts the warm-up on background threads (returns at once); null when the mark is there already.
  static std::unique_ptr<GLWarmUp> Start(Options options);
  ~GLWarmUp();  // asks the threads to stop after their current draw and waits for them
  GLWarmUp(const GLWarmUp&) = delete;
  GLWarmUp& operator=(const GLWarmUp&) = delete;

  // Waits (at most `seconds`) until every draw is made and the driver's cache holds their code; true when
  // all were. `problem` then tells what went wrong or took too long ("" when nothing did).
  // A complete warm-up writes its mark, holding `driver` (the game context's renderer and version).
  bool Finish(double seconds, std::string& problem, const std::string& driver = "");
  // True when the mark is there and names `driver`: a mark of another driver (the system's was updated
  // since, and the cache holds nothing for the new one) or of an older game says nothing.
  static bool MarkSays(const std::string& mark, const std::string& driver);
  // Draws what is left on the calling thread's current context, with its program cache and its choice of
  // separate stages, until every draw is taken (or the warm-up is cancelled). Before Finish.
  void DrawHere(const ProgramCache& programs, bool separateStages);
  // The helpers' GL_RENDERER ("" when no context was made); valid after Finish.
  std::string renderer() const;
  // Draws no more (each thread ends after its current one); Finish still waits for those.
  void Cancel();
  bool cancelled() const;
  bool finished() const;  // every thread has ended

 private:
  GLWarmUp() = default;
  void Run();
  void Fail(const std::string& problem);
  // Takes draws from the list and draws them in the current context until none is left (or cancelled).
  // helperContext: a helper's EGL context (null: the caller's own context).
  void DrawTaken(const ProgramCache& programs, bool separateStages, void* helperContext);

  Options _options;
  std::vector<DrawState> _draws;  // the costliest first; each taken once (_next)
  std::atomic<size_t> _next{0};
  std::atomic<size_t> _drawn{0};  // taken and drawn without a problem
  std::thread _thread;
  mutable std::mutex _mutex;
  std::condition_variable _finished;
  bool _done = false;
  bool _cancelled = false;
  bool _marked = false;
  std::string _problem;   // the first thing that went wrong
  std::string _renderer;
};

}  // namespace engine::gl
