#pragma once
// The composition root: every component type of the game, under the name data files give it.

namespace app {

/// Makes every component type of the game known to data files. The executable and the
/// game tests call it once before the first scene loads; calling it again is harmless.
void registerGameComponents();
/// The components of the demo scene and of the sample scene, which are not the game's.
void registerDemoComponents();
void registerSampleComponents();

}  // namespace app
