#pragma once
// The generator's parts, one per kind of asset. Each writes its files under `out`
// (models/, sounds/, textures/ already exist) and returns false when a file cannot be written.

#include <string>

namespace assetgen {

/// models/cars/<name>.glb and <name>_wheel.glb for every driveable car.
bool writeCarModels(const std::string& out);
/// models/traffic/<name>.glb and <name>_axle.glb (front) / _rear_axle.glb.
bool writeTrafficModels(const std::string& out);
/// models/road/*.glb: road segments, roadside scenery, cones and the stunt ramp.
bool writeRoadModels(const std::string& out);
/// sounds/*.ogg and *.wav: engines, effects and interface sounds.
bool writeSounds(const std::string& out);
/// sounds/music_*.ogg: the menu track and the gameplay tracks.
bool writeMusic(const std::string& out);
/// textures/ui_*.png: the menu's icons.
bool writeUiIcons(const std::string& out);
/// The cracked screen of a lost run, a PNG at `path`.
bool writeCrackedGlass(const std::string& path);

/// Writes the car, traffic and prop templates into `folder` (content/templates), from
/// the same tables the models come from. Run by hand: generate_assets --templates <folder>.
bool writeTemplates(const std::string& folder);

}  // namespace assetgen
