/*
 * Gives a wizard page its window class name, its localized button captions and its way of closing:
 * a cancel runs through EndWizard with 0, which ends the owner's dialog and not the page's own.
 */
#include "windows/WizardPage.h"
#include "windows/WizardDialog.h"

#include "core/System/Localization.h"

using namespace plat;

WWizardPage::WWizardPage(const TCHAR* InPersistentName, INT InTemplateId, WWizardDialog* InOwner)
	: WDialog(FName(InPersistentName), InTemplateId, InOwner)
	, Owner(InOwner)
{
}

void WWizardPage::GetWindowClassName(FString& Result)
{
	Result = MakeWindowClassName(TEXT("WWizardPage"));
}

const TCHAR* WWizardPage::GetBackText()
{
	return LocalizeGeneral(TEXT("BackButton"), TEXT("Window"));
}

const TCHAR* WWizardPage::GetNextText()
{
	return LocalizeGeneral(TEXT("NextButton"), TEXT("Window"));
}

const TCHAR* WWizardPage::GetCancelText()
{
	return LocalizeGeneral(TEXT("CancelButton"), TEXT("Window"));
}

void WWizardPage::OnCancel()
{
	EndWizard(0);
}

void WWizardPage::EndWizard(INT_PTR Result)
{
	// Without an owner, or before the owner has a window, nothing happens and Result is dropped.
	if (Owner && Owner->hWnd) EndDialog(Owner->hWnd, Result);
}

void WWizardPage::UseTemplate(INT TemplateId, const DialogTemplate& Template)
{
	RegisterDialogResource(GetWindowFramework().Instance, TemplateId, &Template);
}
