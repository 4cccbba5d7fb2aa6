#pragma once
// The texts typed into the online account pages: a user name of the
// service's name characters and a password of any printable character, each
// shown in its control, a password as one mask character per character. A
// field forgets its text by overwriting it first, so a password typed once
// does not linger in freed memory.
#include <string>

namespace tarsk {
class Element;
}

enum class EAccountText { UserName, Password };

inline constexpr size_t MENU_UserNameLimit = 15;
inline constexpr size_t MENU_PasswordLimit = 16;
inline constexpr char16_t MENU_PasswordMask = u'*';

class FAccountField
{
public:
	explicit FAccountField(EAccountText InKind) : Kind(InKind) {}
	~FAccountField() { Wipe(); }
	FAccountField(const FAccountField&) = delete;
	FAccountField& operator=(const FAccountField&) = delete;

	void Bind(tarsk::Element* InBox) { Box = InBox; }
	tarsk::Element* GetBox() const { return Box; }
	// Cut to the field's limit, without the characters its filter refuses.
	void Set(const std::u16string& Text);
	// A typed character joins the text when the filter lets it; backspace takes the last one.
	void Type(int Character);
	void Wipe();
	const std::u16string& Text() const { return Value; }
	size_t Limit() const { return Kind == EAccountText::UserName ? MENU_UserNameLimit : MENU_PasswordLimit; }
	// Whether the field's filter lets the character in.
	bool Accepts(char16_t Character) const;

private:
	void Redraw();

	EAccountText Kind;
	tarsk::Element* Box = nullptr;
	std::u16string Value;
};
