#pragma once
// The library's own creators, which a host may use or derive from.
#include "ui/Factory.h"

namespace tarsk {

// Images, texts, rectangle shapes and placeholders of the library; materials
// only the host can make, so CreateMaterial gives none.
class DefaultInstanceFactory : public InstanceFactory {
public:
	TARSK_ALLOCATED
	Instance* CreateImage() override;
	Instance* CreateText() override;
	Instance* CreateRectShape() override;
	Instance* CreatePlaceholder() override;
	Material* CreateMaterial() override { return nullptr; }
};

class DefaultActionFactory : public ActionFactory {
public:
	TARSK_ALLOCATED
	Action* CreateGotoFrame() override;
	Action* CreateContinue() override;
	Action* CreateStop() override;
	Action* CreatePushPage() override;
	Action* CreatePopPage() override;
};

} // namespace tarsk
