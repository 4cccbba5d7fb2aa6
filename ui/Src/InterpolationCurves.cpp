/*
 * Blends numbers and colours between two keys along a curve. The constructor fills six tables of
 * samples, and Evaluate turns elapsed time into an index and mixes the two values by the entry
 * found there. The Interpolate functions use the set made by CreateInterpolationCurves or, without
 * one, a built-in set of 300 samples, and fit the result to the integer type.
 */
#include "ui/InterpolationCurves.h"

#include "ui/Enumerations.h"

#include <cmath>
#include <memory>
#include <numbers>

namespace tarsk {
namespace {

std::unique_ptr<InterpolationCurves>& HostCurves()
{
	static std::unique_ptr<InterpolationCurves> curves;
	return curves;
}

// Truncation toward zero of a value already known to lie between two integers of the type.
template <typename T> T Truncate(float value, T low, T high)
{
	// Written with a negation so that NaN also ends at low. The limits are checked before the cast
	// because converting a float outside the type's range is undefined: for uint8_t, 300 gives 255
	// and 99.9 gives 99.
	if (!(value >= static_cast<float>(low)))
		return low;
	if (value >= static_cast<float>(high))
		return high;
	return static_cast<T>(value);
}

} // namespace

// At least one sample is kept, so the division by n and the last index stay valid.
InterpolationCurves::InterpolationCurves(uint32_t samples) : samples_(samples == 0 ? 1 : samples)
{
	const double n = samples_;
	for (auto& table : tables_)
		table.resize(samples_);
	for (uint32_t i = 0; i < samples_; ++i) {
		// x stops short of 1: four samples give 0, 0.25, 0.5 and 0.75.
		const double x = i / n;
		tables_[0][i] = static_cast<float>(x);
		tables_[1][i] = static_cast<float>(x * x);
		tables_[2][i] = static_cast<float>(std::sqrt(x));
		tables_[3][i] = static_cast<float>(std::sin(x * std::numbers::pi / 2.0));
		tables_[4][i] = static_cast<float>(std::sqrt(1.0 - (x - 1.0) * (x - 1.0)));
	}
	// The last table is the circle table read backwards and subtracted from 1. It needs a loop of
	// its own because its first entry uses the last one of table 4.
	for (uint32_t i = 0; i < samples_; ++i)
		tables_[5][i] = 1.0f - tables_[4][samples_ - 1 - i];
}

float InterpolationCurves::Sample(int interpolation, uint32_t index) const
{
	if (interpolation < 1 || interpolation > 6 || index >= samples_)
		return 0.0f;
	return tables_[interpolation - 1][index];
}

float InterpolationCurves::Evaluate(float from, float to, const InterpolationRecord& record) const
{
	// A span of no length (a frame length of 0) shows the later key.
	const float d = record.duration == 0 ? 1.0f
	                                     : static_cast<float>(static_cast<double>(record.elapsed) / record.duration);
	// Kinds the tables do not know blend linearly.
	if (record.interpolation <= InterpLinear || record.interpolation > InterpCircleDecel)
		return from + (to - from) * d;
	// With 300 samples, half the duration gives index 150; on the square curve that entry is 0.25,
	// so 0 to 100 yields 25. A full duration gives 300, one past the end, and is held at 299
	// below.
	double scaled = std::floor(static_cast<double>(d) * samples_);
	// Catches NaN as well as negative values before the cast to an unsigned index.
	if (!(scaled >= 0.0))
		scaled = 0.0;
	const uint32_t index = scaled >= samples_ ? samples_ - 1 : static_cast<uint32_t>(scaled);
	return from + (to - from) * tables_[record.interpolation - 1][index];
}

void CreateInterpolationCurves(uint32_t samples)
{
	HostCurves() = std::make_unique<InterpolationCurves>(samples);
}

void DestroyInterpolationCurves()
{
	HostCurves().reset();
}

// The reference to a host set is valid only until the next create or destroy call.
const InterpolationCurves& GetInterpolationCurves()
{
	if (const auto& curves = HostCurves())
		return *curves;
	static const InterpolationCurves builtIn(300);
	return builtIn;
}

float InterpolateFloat(float from, float to, const InterpolationRecord& record)
{
	return GetInterpolationCurves().Evaluate(from, to, record);
}

int16_t InterpolateInt16(int16_t from, int16_t to, const InterpolationRecord& record)
{
	return Truncate<int16_t>(InterpolateFloat(from, to, record), INT16_MIN, INT16_MAX);
}

uint16_t InterpolateUInt16(uint16_t from, uint16_t to, const InterpolationRecord& record)
{
	return Truncate<uint16_t>(InterpolateFloat(from, to, record), 0, UINT16_MAX);
}

uint8_t InterpolateUInt8(uint8_t from, uint8_t to, const InterpolationRecord& record)
{
	return Truncate<uint8_t>(InterpolateFloat(from, to, record), 0, UINT8_MAX);
}

uint32_t InterpolateColour(uint32_t from, uint32_t to, const InterpolationRecord& record)
{
	uint32_t result = 0;
	// Each byte is blended alone so that no channel carries into the next: from 0 to 0xFF000000 at
	// half way on a linear curve, 127.5 is cut to 127, giving 0x7F000000.
	for (int shift = 0; shift < 32; shift += 8) {
		const auto a = static_cast<uint8_t>(from >> shift);
		const auto b = static_cast<uint8_t>(to >> shift);
		result |= static_cast<uint32_t>(InterpolateUInt8(a, b, record)) << shift;
	}
	return result;
}

} // namespace tarsk
