#pragma once

/// Makes every component type of the game known to data files. The executable and the
/// game tests call it once before the first scene loads; calling it again is harmless.
void registerGameComponents();
