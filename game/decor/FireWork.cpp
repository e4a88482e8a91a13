/*
 * Launches shells from a coroutine that loops for as long as the component lets it run.
 */
#include "game/decor/FireWork.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"

void FireWork::Start() {
  if (shellPrefabs.empty()) {
    tw::LogError("FireWork on " + gameObject().name() + ": no shell templates; nothing is launched");
    // Launch indexes the list without a check, so it must not start on an empty one.
    return;
  }
  StartCoroutine(Launch());
}

tw::Routine FireWork::Launch() {
  for (;;) {
    const int pick = tw::Random::Range(0, static_cast<int>(shellPrefabs.size()));
    if (tw::GameObject* shell = tw::Templates::Instantiate(shellPrefabs[static_cast<size_t>(pick)], &transform())) {
      // A draw of -1 gives x = -201 and 0 gives 200.
      const float x = ShellX(tw::Random::Range(-700, 700));
      const float y = static_cast<float>(tw::Random::Range(-100, 100));
      shell->transform().SetLocalPosition({x, y, 0});
    }
    co_await tw::WaitForSecondsRealtime{tw::Random::Range(0.2f, 1.0f)};
  }
}
