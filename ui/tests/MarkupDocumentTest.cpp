/*
 * Parses short documents and checks where the cursor ends up, what is read there and which message
 * a failed parse leaves. SetDoc comes first and indexes the elements; FindElem then moves forward
 * among siblings, IntoElem and OutOfElem change the level, and GetData and the attribute getters
 * read at the cursor. Calling SetDoc again on the same object starts over with the new text, which
 * tests here rely on.
 */
#include "ui/MarkupDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace tarsk {
namespace {

TEST(MarkupDocumentTest, FindingWalksForwardOnly)
{
	MarkupDocument doc;
	ASSERT_TRUE(doc.SetDoc("<a><b>1</b><c/></a>"));
	EXPECT_TRUE(doc.FindElem("a"));
	EXPECT_TRUE(doc.IntoElem());
	EXPECT_TRUE(doc.FindElem("c"));
	EXPECT_EQ(doc.GetTagName(), "c");
	EXPECT_FALSE(doc.FindElem("b")) << "b lies before c";
	EXPECT_EQ(doc.GetTagName(), "c") << "a failed search leaves the cursor";
	EXPECT_TRUE(doc.OutOfElem() == false) << "the root is never left";
	// The search can't go back to b, so the walk has to start again from the top.
	doc.ResetPos();
	doc.FindElem("a");
	doc.IntoElem();
	EXPECT_TRUE(doc.FindElem("b"));
	EXPECT_EQ(doc.GetData(), "1");
	EXPECT_TRUE(doc.IntoElem());
	EXPECT_FALSE(doc.FindElem());
	EXPECT_TRUE(doc.OutOfElem());
	EXPECT_EQ(doc.GetTagName(), "b");
	EXPECT_TRUE(doc.FindElem("c[2]")) << "a tag followed by [ matches the tag";
	EXPECT_EQ(doc.GetData(), "") << "an empty element has no data";
}

TEST(MarkupDocumentTest, EntitiesAreDecodedInTheirOrderAndOthersKept)
{
	MarkupDocument doc;
	ASSERT_TRUE(doc.SetDoc("<t>x &amp; y&#65;&nope;&lt;&gt;&apos;&quot;&amp</t>"));
	doc.FindElem("t");
	// Only the five named entities are decoded. The numeric reference, the unknown name and the
	// one that lacks its semicolon come out unchanged.
	EXPECT_EQ(doc.GetData(), "x & y&#65;&nope;<>'\"&amp");
	ASSERT_TRUE(doc.SetDoc("<t>  <![CDATA[<b>&amp;</b>]]>  </t>"));
	doc.FindElem("t");
	EXPECT_EQ(doc.GetData(), "<b>&amp;</b>") << "CDATA is taken as it stands";
	EXPECT_EQ(MarkupDocument::Escape("a<&>'\"", true), "a&lt;&amp;&gt;&apos;&quot;");
	EXPECT_EQ(MarkupDocument::Escape("'\"", false), "'\"");
}

TEST(MarkupDocumentTest, EachParseErrorHasItsMessage)
{
	struct Case {
		const char* text;
		const char* error;
	};
	// Where an end tag doesn't fit, the message names the element still open, not the end tag: in
	// the first row a is closed while b is open, so b is named.
	const Case cases[] = {
		{"<a><b></a>", "End tag does not correspond to b"},
		{"<a><b>", "Element tag not found"},
		{"<a", "End of tag not found"},
		{"<", "Abrupt end within tag"},
		{"<\"a\">", "Tag starts with quote"},
		{"<a>text<x", "End of tag not found"},
		{"<a></", "End tag not completed for element a"},
		{"<a></b>", "End tag does not correspond to a"},
		{"<a><=></a>", "End tag does not correspond to ="},
		{"<a>< / a", "End tag not completed for element a"},
		{"", "Element tag not found"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		MarkupDocument doc;
		EXPECT_FALSE(doc.SetDoc(c.text));
		EXPECT_EQ(doc.GetError(), c.error);
		EXPECT_FALSE(doc.IsWellFormed());
		// A failed parse leaves nothing to walk, even where an outer element had already been
		// read.
		EXPECT_FALSE(doc.FindElem());
	}
	MarkupDocument endFirst;
	EXPECT_FALSE(endFirst.SetDoc("</a><b/>"));
}

TEST(MarkupDocumentTest, DeclarationsCommentsAndLaterRootsAreSkipped)
{
	MarkupDocument doc;
	ASSERT_TRUE(doc.SetDoc("<?xml version=\"1.0\"?>\r\n<!-- note --><!DOCTYPE x><root/><second/>"));
	EXPECT_TRUE(doc.FindElem("root"));
	EXPECT_FALSE(doc.FindElem("second")) << "only the first top-level element is indexed";
	doc.ResetPos();
	EXPECT_TRUE(doc.IntoElem());
	EXPECT_FALSE(doc.FindElem());
	// A ">" inside a quoted value ends the start tag there.
	ASSERT_TRUE(doc.SetDoc("<a v=\"1>2\">x</a>"));
	doc.FindElem("a");
	EXPECT_EQ(doc.GetData(), "2\">x");
}

TEST(MarkupDocumentTest, AttributesAreReadFromTheStartTag)
{
	MarkupDocument doc;
	ASSERT_TRUE(doc.SetDoc("<p id=\"P_Main\" w = \"640\" n=\"a&amp;b\" bare><c k=\"1\"/><c k=\"2\"/></p>"));
	doc.FindElem("p");
	EXPECT_EQ(doc.GetAttrib("id"), "P_Main");
	EXPECT_EQ(doc.GetAttrib("w"), "640");
	EXPECT_EQ(doc.GetAttrib("n"), "a&b");
	EXPECT_EQ(doc.GetAttrib("missing"), "");
	EXPECT_EQ(doc.GetAttrib("bare"), "");
	doc.IntoElem();
	// Right after IntoElem no child is chosen yet, and the names still come from p. A name without
	// a value counts as an attribute, here at index 3, although its value reads as empty, just
	// like that of a missing one.
	EXPECT_EQ(doc.GetAttribName(0), "id");
	EXPECT_EQ(doc.GetAttribName(3), "bare");
	EXPECT_EQ(doc.GetAttribName(4), "");
	EXPECT_TRUE(doc.FindElemByAttrib("k", "2"));
	EXPECT_EQ(doc.GetSubDoc(doc.GetCurrentIndex()), "<c k=\"2\"/>");
	EXPECT_TRUE(doc.SavePos("here"));
	doc.ResetPos();
	EXPECT_TRUE(doc.RestorePos("here"));
	EXPECT_EQ(doc.GetAttrib("k"), "2");
	EXPECT_FALSE(doc.RestorePos("nowhere"));
	// Index 0 and an index past the end give empty texts.
	EXPECT_EQ(doc.GetTagName(0), "");
	EXPECT_EQ(doc.GetData(999), "");
}

TEST(MarkupDocumentTest, HostileDocumentsAreBounded)
{
	std::string deep;
	for (int i = 0; i < 5000; ++i)
		deep += "<a>";
	MarkupDocument doc;
	EXPECT_FALSE(doc.SetDoc(deep));
	EXPECT_EQ(doc.GetError(), "Element nesting too deep");
	std::string nested;
	for (int i = 0; i < 100; ++i)
		nested += "<a>";
	for (int i = 0; i < 100; ++i)
		nested += "</a>";
	EXPECT_TRUE(doc.SetDoc(nested)) << "ordinary depths parse";
	EXPECT_FALSE(doc.SetDoc(std::string(MarkupDocument::kMaxDocumentSize + 1, ' ')));
	EXPECT_EQ(doc.GetError(), "Document too large");
	const std::string longTag = "<" + std::string(1000, 'x') + "><y></z></" + std::string(1000, 'x') + ">";
	EXPECT_FALSE(doc.SetDoc(longTag));
	// The message has to stay short although the outer tag's name runs to 1000 characters.
	EXPECT_LT(doc.GetError().size(), 300u);
}

} // namespace
} // namespace tarsk
