// What the core's error handling asks of the object system.
#pragma once

// Gives every object its emergency shutdown call (each object once).
void appObjectsShutdownAfterError();
