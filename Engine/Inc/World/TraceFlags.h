// The trace flags handed to every collision check (fixed values).
#pragma once

// Gives each collision trace option a bit of its own, so that several can be joined with OR in one
// mask.
enum ETraceFlags : unsigned
{
	TF_Pawns = 0x1,
	TF_Movers = 0x2,
	TF_Level = 0x4,
	TF_Volumes = 0x8,
	TF_UseResponses = 0x10,
	TF_StopAtFirstHit = 0x20,
	TF_Blocking = 0x40,
	TF_Material = 0x80,
	TF_Bones = 0x100,
	TF_LightVisibility = 0x200,
	TF_SimpleCollision = 0x400,
	TF_Move = 0x800,
	TF_Water = 0x1000,
	// Bits 0x2000 and 0x4000 have no name here.
	TF_Channel1 = 0x8000,
	TF_Channel2 = 0x10000,
	TF_Channel3 = 0x20000,
	TF_Channel4 = 0x40000,
	TF_Channel5 = 0x80000,
	TF_Channel6 = 0x100000,
	TF_Channel7 = 0x200000,
	TF_Channel8 = 0x400000,
	TF_Channel9 = 0x800000,
};
