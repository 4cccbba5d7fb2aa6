/*
 * Answers control events with interface sounds and returns false from each handler. The focus
 * sound depends on two events in order: KeyDown notes whether an arrow key was pressed, and the
 * next SetFocus plays the sound and clears the note. Sliders take their activation sound from the
 * mouse release, other controls from Activate.
 */
#include "menus/MenuSoundListener.h"

#include "menus/MenusManager.h"

#include "ui/AreaInstance.h"
#include "ui/Element.h"

#include "engine/Input/TarskInteraction.h"

namespace
{
	bool IsSlider(const tarsk::InteractiveElement* Control) { return Control && Control->GetType() == tarsk::TypeSlider; }
}

bool CMenuSoundListener::KeyDown(tarsk::InteractiveElement* Control, const tarsk::KeyEvent& Event)
{
	(void)Control;
	const uint32_t Key = Event.keyCode;
	// Any other key clears the note, so a focus change that follows it stays silent.
	bNavigatedByKey = Key == tarsk::keys::Left || Key == tarsk::keys::Up || Key == tarsk::keys::Right || Key == tarsk::keys::Down;
	return false;
}

bool CMenuSoundListener::SetFocus(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (bNavigatedByKey && Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->FocusSound);
	bNavigatedByKey = false;
	return false;
}

bool CMenuSoundListener::Activate(tarsk::InteractiveElement* Control)
{
	// A slider is left out here because MouseUp sounds for it; without the test it could sound
	// twice.
	if (!IsSlider(Control) && Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ActivateSound);
	return false;
}

bool CMenuSoundListener::MouseUp(tarsk::InteractiveElement* Control, const tarsk::PointerEvent& Event)
{
	(void)Event;
	if (IsSlider(Control) && Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->ActivateSound);
	return false;
}

bool CMenuSoundListener::Escape(tarsk::InteractiveElement* Control)
{
	(void)Control;
	if (Manager && Manager->Interaction) Manager->PlayInterfaceSound(Manager->Interaction->BackSound);
	return false;
}
