#pragma once

/// Makes the vehicle components known to data files.
void registerVehicleComponents();
