/*
 * Forwards two notifications to the page's JavaScript under Emscripten; in other builds both
 * functions have empty bodies.
 */
#include "engine/core/Browser.h"

#ifdef __EMSCRIPTEN__
// In web/library.js.
extern "C" void tw_web_keep_files();
extern "C" void tw_web_stopped();
#endif

namespace tw::Browser {

void KeepFiles() {
#ifdef __EMSCRIPTEN__
  tw_web_keep_files();
#endif
}

void Stopped() {
#ifdef __EMSCRIPTEN__
  tw_web_stopped();
#endif
}

}  // namespace tw::Browser
