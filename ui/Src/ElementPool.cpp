/*
 * Serves objects of one size from blocks reserved in advance and falls back to the heap for
 * everything else. Reserve adds a block, Allocate takes the next slot of the newest one, and
 * Release works out from the address whether the object came from a block or from the heap. Slots
 * are not reused one by one: a block only counts the objects still out and is freed whole when the
 * last comes back. GetPool keeps a separate pool for each class.
 */
#include "ui/ElementPool.h"

#include "ui/Action.h"
#include "ui/Area.h"
#include "ui/AreaInstance.h"
#include "ui/ControlInstances.h"
#include "ui/Element.h"
#include "ui/EventHandler.h"
#include "ui/KeyFrame.h"
#include "ui/KeyStates.h"
#include "ui/Memory.h"
#include "ui/Page.h"
#include "ui/ShapeInstances.h"

#include <functional>
#include <limits>

namespace tarsk {

bool PoolBlock::Holds(const void* object) const
{
	// Compared as addresses so that an object of another allocation is never
	// mistaken for one of this block.
	const auto address = reinterpret_cast<std::uintptr_t>(object);
	// The upper bound is next, not the end of the reservation: with two 32-byte objects handed out
	// from address 1000, the block holds 1000 to 1063.
	return address >= reinterpret_cast<std::uintptr_t>(first) && address < reinterpret_cast<std::uintptr_t>(next);
}

ElementPool::~ElementPool()
{
	for (PoolBlock& block : blocks_)
		Free(block.first);
}

bool ElementPool::Reserve(uint32_t count, std::size_t objectSize, const char16_t* tag)
{
	if (count == 0)
		return true;
	// Dividing by count is possible because zero has returned above, and it finds an overflowing
	// product without computing it.
	if (objectSize == 0 || count > static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) ||
		objectSize > std::numeric_limits<std::size_t>::max() / count)
		return false;
	auto* memory = static_cast<unsigned char*>(Malloc(objectSize * count, tag));
	if (!memory)
		return false;
	PoolBlock block;
	block.first = block.next = memory;
	block.capacity = static_cast<int32_t>(count);
	block.objectSize = objectSize;
	blocks_.push_back(block);
	active_ = true;
	return true;
}

void* ElementPool::Allocate(std::size_t size)
{
	if (active_ && !blocks_.empty()) {
		PoolBlock& block = blocks_.back();
		// A block never hands out more than it reserved, nor objects of another size.
		if (size == block.objectSize && !block.Full()) {
			void* object = block.next;
			block.next += block.objectSize;
			++block.handedOut;
			return object;
		}
	}
	return Malloc(size);
}

// Gives back storage only and runs no destructor, so the object has to be destroyed beforehand.
void ElementPool::Release(void* object)
{
	if (!object)
		return;
	for (std::size_t i = blocks_.size(); i-- > 0;) {
		PoolBlock& block = blocks_[i];
		if (!block.Holds(object))
			continue;
		// The count is of objects still out, not of slots used. A block with 10 slots that gave
		// out 2 and got both back is freed here, with its 8 unused slots.
		if (--block.handedOut <= 0) {
			Free(block.first);
			blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
		}
		return;
	}
	Free(object);
}

void ElementPool::DropUnusedBlocks()
{
	for (std::size_t i = blocks_.size(); i-- > 0;) {
		// Finds blocks that were reserved but never drawn from, since Release frees the others at
		// zero. Walking backwards keeps the indices still to be visited valid after an erase.
		if (blocks_[i].handedOut == 0) {
			Free(blocks_[i].first);
			blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(i));
		}
	}
}

ElementPool& GetPool(PoolClass poolClass)
{
	static ElementPool pools[kPoolClassCount];
	const int index = static_cast<int>(poolClass);
	// An index out of range shares the first pool instead of reading past the array.
	return pools[(index >= 0 && index < kPoolClassCount) ? index : 0];
}

std::size_t PoolObjectSize(PoolClass poolClass)
{
	switch (poolClass) {
	// Reserve refuses a size of zero, so no block can be made with this value.
	case PoolClass::Material: return 0;
	case PoolClass::Area: return sizeof(Area);
	case PoolClass::Page: return sizeof(Page);
	case PoolClass::ButtonArea: return sizeof(ButtonArea);
	case PoolClass::CheckBoxArea: return sizeof(CheckBoxArea);
	case PoolClass::CursorArea: return sizeof(CursorArea);
	case PoolClass::Element: return sizeof(Element);
	case PoolClass::InteractiveElement: return sizeof(InteractiveElement);
	case PoolClass::CheckBoxControl: return sizeof(CheckBoxControl);
	case PoolClass::RadioButtonControl: return sizeof(RadioButtonControl);
	case PoolClass::PositionElement: return sizeof(PositionElement);
	case PoolClass::RectElement: return sizeof(RectElement);
	case PoolClass::TextElement: return sizeof(TextElement);
	case PoolClass::ImageKeyState: return sizeof(ImageKeyState);
	case PoolClass::RectShapeElement: return sizeof(RectShapeElement);
	case PoolClass::ImageInstance: return sizeof(ImageInstance);
	case PoolClass::TextInstance: return sizeof(TextInstance);
	case PoolClass::RectShapeInstance: return sizeof(RectShapeInstance);
	case PoolClass::EditBoxInstance: return sizeof(EditBoxInstance);
	case PoolClass::ListInstance: return sizeof(ListInstance);
	case PoolClass::SliderInstance: return sizeof(SliderInstance);
	case PoolClass::PlaceholderInstance: return sizeof(PlaceholderInstance);
	case PoolClass::AreaInstance: return sizeof(AreaInstance);
	case PoolClass::AutonomousAreaInstance: return sizeof(AutonomousAreaInstance);
	case PoolClass::ButtonInstance: return sizeof(ButtonInstance);
	case PoolClass::CheckBoxInstance: return sizeof(CheckBoxInstance);
	case PoolClass::RadioButtonInstance: return sizeof(RadioButtonInstance);
	case PoolClass::GotoFrameAction: return sizeof(GotoFrameAction);
	case PoolClass::StopAction: return sizeof(StopAction);
	case PoolClass::ContinueAction: return sizeof(ContinueAction);
	case PoolClass::PushPageAction: return sizeof(PushPageAction);
	case PoolClass::PopPageAction: return sizeof(PopPageAction);
	case PoolClass::ActionEventHandler: return sizeof(ActionEventHandler);
	case PoolClass::KeyFrame: return sizeof(KeyFrame);
	case PoolClass::ActionList: return sizeof(ActionList);
	case PoolClass::KeyFrameList: return sizeof(KeyFrameList);
	}
	return 0;
}

} // namespace tarsk
