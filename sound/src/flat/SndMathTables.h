// Constant tables of the sound maths, each built once from its rule.
#pragma once

#include "sound/SndTypes.h"

constexpr int32_t SND_C_DB_SEGMENTS = 128;
// 129 breakpoints enclose 128 segments, hence the slope and offset arrays one shorter.
constexpr int32_t SND_C_PERCENT_POINTS = 129;
constexpr int32_t SND_C_CURVE_POINTS = 128;
constexpr int32_t SND_C_DISTANCE_TABLES = 4;
constexpr int32_t SND_C_PAN_POINTS = 129;
constexpr int32_t SND_C_DOLBY_POINTS = 360;
constexpr int32_t SND_C_ARCTAN_ROWS = 91;

struct SndMathTables
{
	// In falling order from 0 dB. Within segment k, amplitude is DbSlope[k] times the decibels
	// plus DbOffset[k].
	SndReal DbBreak[SND_C_DB_SEGMENTS];
	int32_t DbSlope[SND_C_DB_SEGMENTS];
	int32_t DbOffset[SND_C_DB_SEGMENTS];
	SndReal PercentBreak[SND_C_PERCENT_POINTS];
	int32_t PercentSlope[SND_C_PERCENT_POINTS - 1];
	int32_t PercentOffset[SND_C_PERCENT_POINTS - 1];
	SndReal FadeCurves[12][SND_C_CURVE_POINTS];
	// Upper distance of each table, rising from about 3.98 to 251.3, each range about four times
	// the last.
	SndReal DistanceBreak[SND_C_DISTANCE_TABLES];
	int32_t DistanceSlope[SND_C_DISTANCE_TABLES];
	int32_t DistanceOffset[SND_C_DISTANCE_TABLES];
	SndReal Distance[SND_C_DISTANCE_TABLES][SND_C_CURVE_POINTS];
	int32_t FarSlope;
	int32_t FarOffset;
	SndReal PanGain[SND_C_PAN_POINTS];
	float DolbyLt[SND_C_DOLBY_POINTS];
	float DolbyRt[SND_C_DOLBY_POINTS];
	// Row i is i degrees; the tangents rise with i, so the rows can be searched in order.
	float ArcTanTangent[SND_C_ARCTAN_ROWS];
	SndReal ArcTanTurns[SND_C_ARCTAN_ROWS];
};

const SndMathTables& SndTables();
// Rounds a real number to 16.16.
SndReal SndRealFromDouble(double Value);
