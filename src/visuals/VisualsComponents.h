#pragma once

/// Makes the visual-touch components known to data files.
void registerVisualsComponents();
