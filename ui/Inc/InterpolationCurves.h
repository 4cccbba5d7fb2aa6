#pragma once
// Eased blends between two key frames: linear is computed, the other curves
// are looked up in sampled tables.
#include <cstdint>
#include <vector>

namespace tarsk {

class ColourElement;

// What a key state is given to blend between two key frames.
struct InterpolationRecord {
	uint32_t duration = 0;  // ms from the earlier key to the later one
	uint32_t elapsed = 0;   // ms since the earlier key
	int32_t interpolation = 0;
	const ColourElement* from = nullptr;
	const ColourElement* to = nullptr;
};

class InterpolationCurves {
public:
	explicit InterpolationCurves(uint32_t samples = 300);

	uint32_t GetSampleCount() const { return samples_; }
	// The sample of a table (interpolations 1 to 6).
	float Sample(int interpolation, uint32_t index) const;
	float Evaluate(float from, float to, const InterpolationRecord& record) const;

private:
	uint32_t samples_;
	std::vector<float> tables_[6];
};

void CreateInterpolationCurves(uint32_t samples = 300);
void DestroyInterpolationCurves();
// The host's curves; a built-in set of 300 samples until the host builds its own.
const InterpolationCurves& GetInterpolationCurves();

// Blends of the values key states keep.
float InterpolateFloat(float from, float to, const InterpolationRecord& record);
int16_t InterpolateInt16(int16_t from, int16_t to, const InterpolationRecord& record);
uint16_t InterpolateUInt16(uint16_t from, uint16_t to, const InterpolationRecord& record);
uint8_t InterpolateUInt8(uint8_t from, uint8_t to, const InterpolationRecord& record);
// Each of the four bytes on its own.
uint32_t InterpolateColour(uint32_t from, uint32_t to, const InterpolationRecord& record);

} // namespace tarsk
