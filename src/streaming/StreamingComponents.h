#pragma once

/// Makes the traffic and road streaming components known to data files.
void registerStreamingComponents();
