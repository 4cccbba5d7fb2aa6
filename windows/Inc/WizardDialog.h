// A wizard: a modal dialog that shows the last page of its stack of pages in
// its page area, with Back, Next, Finish and Cancel buttons whose captions
// and visibility the current page decides. Next pushes the page the current
// one names, Back pops and deletes the current page; pages that say they are
// not visible are passed over both ways.
#pragma once

#include "windows/Controls.h"
#include "windows/WizardPage.h"

class WWizardDialog;

// Whoever answers the wizard. The window model draws no window, so without
// one nobody can: the wizard then ends unfinished, as its close box would
// end the program.
class FWizardUser
{
public:
	virtual ~FWizardUser() = default;
	// Called whenever the wizard waits for an answer; false when there is none to give.
	virtual UBOOL Answer(WWizardDialog& Wizard) = 0;
};

class WWizardDialog : public WDialog
{
public:
	enum : INT { TemplateId = 104, BackId = 3, NextId = 1004, FinishId = 1005, CancelId = 2, PageAreaId = 1061 };

	WCoolButton BackButton, NextButton, FinishButton, CancelButton;
	WLabel PageArea;
	// The current page last.
	TArray<WWizardPage*> Pages;
	FWizardUser* User = nullptr;

	WWizardDialog();
	~WWizardDialog() override;
	void GetWindowClassName(FString& Result) override;
	plat::LRESULT WndProc(plat::UINT Message, plat::WPARAM wParam, plat::LPARAM lParam) override;

	// Takes the page over.
	virtual void Advance(WWizardPage* Page);
	virtual void RefreshPage();
	virtual void OnBackButton();
	virtual void OnNextButton();
	virtual void OnFinishButton();
	virtual void OnCancelButton();

	void OnInitDialog() override;
	void OnClose() override;
	void OnDestroy() override;

	WWizardPage* GetCurrentPage() const { return Pages.Num() ? Pages.Last() : nullptr; }

private:
	void AwaitUser();
	void DeletePages();
};
