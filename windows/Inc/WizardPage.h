// A page of a wizard: a modeless child dialog in the wizard's page area that,
// while it is current, decides the captions of the wizard's buttons, which
// page Next leads to and what Cancel does.
#pragma once

#include "windows/Window.h"

class WWizardDialog;

class WWizardPage : public WDialog
{
public:
	WWizardDialog* Owner;

	WWizardPage(const TCHAR* InPersistentName, INT InTemplateId, WWizardDialog* InOwner);
	void GetWindowClassName(FString& Result) override;

	// Each time the page becomes the current one.
	virtual void OnCurrent() {}
	// A newly made page that Next leads to, which the wizard then owns; null for none.
	virtual WWizardPage* GetNext() { return nullptr; }
	// The button captions while this page is current; null hides the button.
	virtual const TCHAR* GetBackText();
	virtual const TCHAR* GetNextText();
	virtual const TCHAR* GetFinishText() { return nullptr; }
	virtual const TCHAR* GetCancelText();
	// False: the wizard passes over the page, forwards and back.
	virtual UBOOL IsPageVisible() { return 1; }
	virtual void OnCancel();

	const TCHAR* GetPageName() const { return *PersistentName; }
	INT GetTemplate() const { return ControlId; }

protected:
	// Ends the wizard's modal run with Result (nothing when it has no window).
	void EndWizard(plat::INT_PTR Result);
	// The page's template among the framework's dialog resources; it must outlive the page.
	static void UseTemplate(INT TemplateId, const plat::DialogTemplate& Template);
};
