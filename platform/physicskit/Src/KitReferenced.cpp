/*
 * Hands out increasing serials from one atomic counter shared by all callers.
 */
#include "platform/physicskit/KitReferenced.h"

#include <atomic>

uint64_t KitNextSerial()
{
	static std::atomic<uint64_t> Next{1000000000ull};
	return Next++;
}
