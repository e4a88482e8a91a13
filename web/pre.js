// Runs inside the game's module before main: the profile folder lives in the browser's storage.
// /profile is an IndexedDB-backed folder, read in before the game starts; every write the game
// makes durable (engine/core/Browser.h) copies it back. Copies never overlap: a write during
// one is copied by the next.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  FS.mkdir('/profile');
  FS.mount(IDBFS, {}, '/profile');
  addRunDependency('profile');
  FS.syncfs(true, function (err) {
    if (err) console.error('Tarnwick: the saved profile cannot be read from this browser: ' + err);
    removeRunDependency('profile');
  });
}]);

Module['twFilesKept'] = 0;
(function () {
  var busy = false;
  var again = false;
  Module['twKeepFiles'] = function () {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        console.error('Tarnwick: the profile cannot be kept in this browser: ' + err);
      } else {
        Module['twFilesKept']++;
      }
      if (again) {
        again = false;
        Module['twKeepFiles']();
      }
    });
  };
})();
