#include "wndAddressBookPicker.h"

#include "ABPeoplePickerQOZ.h"
#include "LendingWindowParts.h"
#include "TK3BorrowerAccount.h"
#include "TextAreaUndo.h"
#include "TextFieldUndo.h"
#include "WindowListQOZ.h"
#include "wndBorrowerDetails.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kPickerWidth = 550;
constexpr int kPickerHeight = 400;

// The editor a pick fills: the first open borrower editor of the window list, front first.
wndBorrowerDetails* frontBorrowerEditor()
{
    for (QWidget* window : WindowListQOZ::Windows()) {
        auto* editor = qobject_cast<wndBorrowerDetails*>(window);
        if (editor && !editor->ClosedForSureQOZ)
            return editor;
    }
    return nullptr;
}

} // namespace

wndAddressBookPicker::wndAddressBookPicker(QWidget* parent)
    : WindowQOZ(parent, FrameDocument)
{
    LendingWindowParts::SetUpWindow(this, QStringLiteral("Address Book"), true, true);

    auto* content = new QWidget(this);
    setCentralWidget(content);
    mInfo = new QLabel(content);
    mInfo->setObjectName(QStringLiteral("Info1"));
    mInfo->setTextFormat(Qt::PlainText);
    mInfo->setGeometry(317, 14, 67, 20);
    mControl = new QWidget(content);
    mControl->setObjectName(QStringLiteral("xControl"));
    mControl->setFocusPolicy(Qt::TabFocus);
    // The control fills the window as it resizes; the label stays where it is, under it.
    auto* fill = new QVBoxLayout(content);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(mControl);
    auto* host = new QVBoxLayout(mControl);
    host->setContentsMargins(0, 0, 0, 0);

    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    LendingWindowParts::SizeContent(this, content, QSize(kPickerWidth, kPickerHeight));
}

wndAddressBookPicker::~wndAddressBookPicker()
{
    if (mView)
        mView->xInterface = nullptr;
}

ABPeoplePickerQOZ* wndAddressBookPicker::m() const
{
    return mView;
}

void wndAddressBookPicker::CloseAll()
{
    const QList<QWidget*> windows = WindowListQOZ::Windows();
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        auto* picker = qobject_cast<wndAddressBookPicker*>(windows.at(i));
        if (picker && !picker->ClosedForSureQOZ)
            picker->close();
    }
}

void wndAddressBookPicker::Open()
{
    if (!ABPeoplePickerQOZ::Available()) {
        // Queued: the window is still being shown while it opens.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    if (!mView) {
        if (ABPeoplePickerQOZ* view = xControl_GetView(mControl))
            mControl->layout()->addWidget(view);
    }
}

ABPeoplePickerQOZ* wndAddressBookPicker::xControl_GetView(QWidget* control)
{
    ABPeoplePickerQOZ* view = ABPeoplePickerQOZ::Make(QRect(0, 0, control->width(), control->height()));
    if (!view)
        return nullptr;
    view->setParent(control);
    mView = view;
    view->xInterface = this;
    // One person at a time, never a group; the e-mail address shows beside the names.
    view->allowsGroupSelection = false;
    view->allowsMultipleSelection = false;
    view->addProperty(QStringLiteral("Email"));
    return view;
}

void wndAddressBookPicker::SelectionChanged(const QList<AddressBookQOZ::Card>& people)
{
    if (people.isEmpty())
        return;
    wndBorrowerDetails* editor = frontBorrowerEditor();
    if (!editor) {
        close();
        return;
    }
    const AddressBookQOZ::Card& contact = people.first();
    if (editor->xBorrowerCopy)
        editor->xBorrowerCopy->AddressBookUID = contact.UniqueID;
    // Through the editor's own fields: its change handlers mark it changed, as for typing.
    if (contact.IsCompany()) {
        editor->txtFirstName()->setText(contact.Organization);
    } else {
        editor->txtFirstName()->setText(contact.FirstName);
        editor->txtLastName()->setText(contact.LastName);
    }
    if (!contact.PhoneNumbers.isEmpty())
        editor->txtPhone()->setText(contact.PhoneNumbers.first());
    editor->txtNotes()->setPlainText(contact.Note);
    if (!contact.EMailAddresses.isEmpty())
        editor->txtEMail()->setText(contact.EMailAddresses.first());

    // The picture is read from the book itself: the first card with the contact's ID. A card
    // without a readable picture leaves the editor's picture as it was.
    const std::optional<AddressBookQOZ> book = AddressBookQOZ::Open();
    if (!book)
        return;
    for (const AddressBookQOZ::Card& card : book->Cards) {
        if (card.UniqueID != contact.UniqueID)
            continue;
        if (!card.Image.isNull() && !card.ImageUnreadable)
            PictureWellHost::HandlePasteImage(card.Image, editor);
        break;
    }
}
