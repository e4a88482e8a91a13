// What the game's C++ calls in the page (engine/platform/Browser.cpp). The page's own script
// (pre.js) does the work; these only reach it.
mergeInto(LibraryManager.library, {
  // SDL's audio and main loop code call these two; without SDL's own port nothing else pulls
  // them into the build.
  tw_web_keep_files__deps: ['$autoResumeAudioContext', '$dynCall'],
  tw_web_keep_files: function () {
    if (Module['twKeepFiles']) Module['twKeepFiles']();
  },
  tw_web_stopped: function () {
    if (Module['onGameStopped']) Module['onGameStopped']();
  },
});
