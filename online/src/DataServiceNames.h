// The names the three data services log in and are bound to proxies under.
#pragma once

inline constexpr char KVPersistentService[] = "persistantdata";
inline constexpr char KVLadderService[] = "ladderquery";
inline constexpr char KVRemoteService[] = "remotealgorithm";
