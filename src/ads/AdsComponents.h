#pragma once

/// Makes the advertising components known to data files.
void registerAdsComponents();
