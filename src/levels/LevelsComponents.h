#pragma once

/// Makes the level scripts known to data files, with the chase camera that the intro hands
/// over to and the car markers it follows.
void registerLevelsComponents();
