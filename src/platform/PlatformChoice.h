#pragma once

// True when the environment asks for the null back-ends (PIXELMARQUE_PLATFORM=null), which the
// tests use to run without sound devices or desktop services.
bool nullPlatformForced();
