/*
 * Fills the buffer from the kernel's getrandom, carrying on after short reads and interrupted
 * calls; any other error zeroes the whole buffer and returns false.
 */
#include "online/KVSecureRandom.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

bool KVSecureRandom(void* Buffer, uint32_t Length)
{
	uint8_t* Bytes = static_cast<uint8_t*>(Buffer);
	uint32_t Done = 0;
	while (Done < Length)
	{
		const ssize_t Got = getrandom(Bytes + Done, Length - Done, 0);
		if (Got < 0)
		{
			if (errno == EINTR)
				continue;
			std::memset(Buffer, 0, Length);
			return false;
		}
		Done += static_cast<uint32_t>(Got);
	}
	return true;
}
