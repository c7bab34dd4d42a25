#include "ccBookDetails.h"

namespace {

using K = ItemDetailsContainer::ControlKind;

// The controls in the order the pane makes them: kind, name, set index, left, top, width,
// height, tab index, caption or hint, field written, suggestion list, digits.
const std::vector<ItemDetailsContainer::ControlSpec>& ccBookDetailsControls()
{
    static const std::vector<ItemDetailsContainer::ControlSpec> table = {
    {K::Caption, "lblSmallInfo", 0, 20, 62, 253, 14, 5, "Editor"},
    {K::Text, "txtEditor", -1, 20, 80, 253, 22, 4, "", "z_BookEditor"},
    {K::Caption, "lblSmallInfo", 1, 285, 62, 254, 14, 6, "Illustrator"},
    {K::Text, "txtIllustrator", -1, 285, 80, 254, 22, 7, "", "z_BookIllustrator"},
    {K::Caption, "lblSmallInfo", 2, 20, 114, 253, 14, 8, "Translator"},
    {K::Text, "txtTranslator", -1, 20, 132, 253, 22, 9, "", "z_BookTranslator"},
    {K::Caption, "lblSmallInfo", 5, 285, 114, 254, 14, 10, "Reading Level"},
    {K::Caption, "lblSmallInfo", 6, 20, 166, 253, 14, 12, "Copyright"},
    {K::Text, "txtCopyright", -1, 20, 184, 253, 22, 13, "", "z_BookCopyright"},
    {K::Caption, "lblSmallInfo", 7, 285, 166, 254, 14, 14, "Place Published"},
    {K::Text, "txtPlacePublished", -1, 285, 184, 254, 22, 15, "", "z_BookPlacePublished"},
    {K::Caption, "lblSmallInfo", 11, 20, 218, 253, 14, 16, "Library of Congress Control Number (LCCN)"},
    {K::Text, "txtLCCN", -1, 20, 236, 253, 22, 17, "", "z_BookLCCN"},
    {K::Caption, "lblSmallInfo", 12, 285, 218, 254, 14, 18, "Dewey Decimal"},
    {K::Combo, "cmbDeweyDecimal", -1, 285, 236, 254, 20, 19, "", "z_BookDeweyDecimal", "Book Dewey Decimal"},
    {K::Combo, "cmbReadingLevel", -1, 285, 132, 254, 20, 11, "", "z_BookReadingLevel", "Book Reading Level"},
    {K::Text, "txtISBN", -1, 20, 288, 253, 22, 21, "", "ISBN"},
    {K::Caption, "lblSmallInfo", 4, 20, 270, 262, 14, 20, "International Standard Book Number (ISBN10)"},
    {K::Caption, "lblSmallInfo", 8, 20, 12, 253, 14, 0, "Edition"},
    {K::Caption, "lblSmallInfo", 10, 286, 12, 253, 14, 2, "Publisher"},
    {K::Combo, "cmbEdition", -1, 20, 30, 253, 20, 1, "", "z_BookEdition", "Book Editions"},
    {K::Combo, "cmbPublisher", -1, 285, 30, 254, 20, 3, "", "z_BookPublisher", "Book Publishers"},
    {K::Caption, "lblSmallInfo", 13, 285, 270, 262, 14, 22, "International Standard Book Number (ISBN13)"},
    {K::Text, "txtISBN13", -1, 285, 288, 253, 22, 23, "", "ISBN13"},
    };
    return table;
}

} // namespace

ccBookDetails::ccBookDetails(QWidget* parent)
    : ItemDetailsContainer(parent, QStringLiteral("ccBookDetails"), 559, 340, ccBookDetailsControls())
{
}
