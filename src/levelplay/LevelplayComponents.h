#pragma once

/// Makes the level-play components known to data files.
void registerLevelplayComponents();
