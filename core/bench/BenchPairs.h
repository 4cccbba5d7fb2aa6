// Benchmarks in pairs: the project's way of doing some work, named
// "<work>/project[/<count>]", and a reference doing the same work, named
// "<work>/reference[/<count>]", both run in the same process. After the runs
// the ratio of their median times is printed beside the target it is held to.
#pragma once

// Registers the ratio the project side of <work> should stay within (a
// static initialiser per file; 0 for a pair printed without a target).
struct FBenchTarget
{
	FBenchTarget(const char* Work, double MaxRatio);
};
