#pragma once
// Instances show areas that may hold the same instances again; a package
// whose areas show each other would otherwise recurse without end. One depth
// is shared by every kind of instance, since such a loop may pass several.
#include "ui/DrawContext.h"

namespace tarsk {

class NestingGuard {
public:
	NestingGuard() : entered_(GDepth < DrawContext::kDepth) { if (entered_) ++GDepth; }
	~NestingGuard() { if (entered_) --GDepth; }
	NestingGuard(const NestingGuard&) = delete;
	NestingGuard& operator=(const NestingGuard&) = delete;
	bool Entered() const { return entered_; }

private:
	static inline int GDepth = 0;
	bool entered_;
};

} // namespace tarsk
