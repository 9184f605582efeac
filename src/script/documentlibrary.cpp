// The library `document` and the class `BaseTextEdit`: the page in the main
// editor (the page controller's editor wrapper, its item and the item's
// event context; standalone page windows are never addressed). All editor
// work runs on the UI thread. With no editor bound, waiting calls answer
// "", false or "none" and posted calls do nothing.
#include "basetextedit.h"
#include "luabinding.h"
#include "meventcontext.h"
#include "qmlmarkdown.h"
#include "scriptargs_p.h"
#include "scripthost.h"
#include "scriptlibraries_p.h"
#include "scriptvalues.h"
#include "uicall.h"

#include <QDebug>

namespace silk::script {

namespace {

constexpr const char *kEditClass = "BaseTextEdit";
// A table past this many cells would stall the UI thread (or exhaust its
// memory) while it is laid out; no page needs one.
constexpr int kMaxTableCells = 10000;

// ---- The main editor (UI thread) -----------------------------------------

QmlMarkdown *MainEditor()
{
    const ScriptHost &host = GetScriptHost();
    return host.editor ? host.editor() : nullptr;
}

BaseTextEdit *MainEditItem()
{
    QmlMarkdown *editor = MainEditor();
    return editor ? editor->editor() : nullptr;
}

MEventContext *MainEventContext()
{
    BaseTextEdit *item = MainEditItem();
    return item ? item->eventContext() : nullptr;
}

template <typename Edit>
void PostToEditor(Edit edit)
{
    RunOnUiThread([edit = std::move(edit)] {
        if (QmlMarkdown *editor = MainEditor())
            edit(editor);
    });
}

template <typename Edit>
void PostToEditItem(Edit edit)
{
    RunOnUiThread([edit = std::move(edit)] {
        if (BaseTextEdit *item = MainEditItem())
            edit(item);
    });
}

// Rows and columns from a script: at least one of each, and a bounded
// table.
void PostInsertTable(qint64 rows, qint64 columns)
{
    if (rows < 1 || columns < 1 || rows * columns > kMaxTableCells) {
        qWarning().noquote() << QStringLiteral("[document] insertTable refused: %1 x %2, at most %3 cells")
                                    .arg(rows)
                                    .arg(columns)
                                    .arg(kMaxTableCells);
        return;
    }
    PostToEditItem([rows = int(rows), columns = int(columns)](BaseTextEdit *item) {
        item->insertTable(rows, columns);
    });
}

void PostInsertMath(QByteArray latex)
{
    PostToEditItem([latex = std::move(latex)](BaseTextEdit *item) { item->insertMath(latex.constData()); });
}

// ---- Text and insertion ----------------------------------------------------

// The page as markdown; "" while a page is still loading.
int GetText(lua_State *L)
{
    return WaitOnUi(L, [] {
        QString text;
        QmlMarkdown *editor = MainEditor();
        if (!editor || editor->toPlainText(&text) != 0)
            return StringResult(QByteArray());
        return StringResult(text.toUtf8());
    });
}

int SetText(lua_State *L)
{
    std::size_t length = 0;
    const char *text = TextArg(L, 1, &length);
    PostToEditor([text = TextOf(text, length)](QmlMarkdown *editor) { editor->setText(text); });
    return 0;
}

int AppendText(lua_State *L)
{
    std::size_t length = 0;
    const char *text = TextArg(L, 1, &length);
    PostToEditor([text = TextOf(text, length)](QmlMarkdown *editor) { editor->appendText(text); });
    return 0;
}

int InsertText(lua_State *L)
{
    const int position = Int32Arg(L, 1);
    std::size_t length = 0;
    const char *text = TextArg(L, 2, &length);
    PostToEditor([position, text = TextOf(text, length)](QmlMarkdown *editor) {
        editor->insertText(position, text);
    });
    return 0;
}

int InsertTable(lua_State *L)
{
    PostInsertTable(Int32Arg(L, 1), Int32Arg(L, 2));
    return 0;
}

int InsertMath(lua_State *L)
{
    std::size_t length = 0;
    const char *latex = TextArg(L, 1, &length);
    PostInsertMath(QByteArray(latex, static_cast<int>(length)));
    return 0;
}

int InsertCode(lua_State *)
{
    PostToEditItem([](BaseTextEdit *item) { item->insertCode(); });
    return 0;
}

// ---- Points ----------------------------------------------------------------

// (x, y) in the layout's coordinates; the event context's own answer, false
// without an editor.
template <bool (MEventContext::*Action)(int, int)>
int PointAction(lua_State *L)
{
    const int x = Int32Arg(L, 1);
    const int y = Int32Arg(L, 2);
    return WaitOnUi(L, [x, y] {
        MEventContext *context = MainEventContext();
        return BooleanResult(context && (context->*Action)(x, y));
    });
}

int GetPositionTextType(lua_State *L)
{
    const int x = Int32Arg(L, 1);
    const int y = Int32Arg(L, 2);
    return WaitOnUi(L, [x, y] {
        MEventContext *context = MainEventContext();
        return StringResult(context ? context->getPositionTextType(x, y).toUtf8() : QByteArray("none"));
    });
}

// ---- The class BaseTextEdit ------------------------------------------------

// Truncated towards zero; beyond the int range it is out of any table's
// bounds anyway.
qint64 CountArg(lua_State *L, int index, const char *method)
{
    const double value = CheckNumber(L, index, method);
    return value > -1e9 && value < 1e9 ? static_cast<qint64>(value) : 0;
}

int EditInsertTable(lua_State *L)
{
    CheckSelf(L, kEditClass, "insertTable");
    const qint64 rows = CountArg(L, 2, "insertTable");
    const qint64 columns = CountArg(L, 3, "insertTable");
    CheckNoMore(L, 3, "insertTable");
    PostInsertTable(rows, columns);
    return 0;
}

int EditInsertMath(lua_State *L)
{
    CheckSelf(L, kEditClass, "insertMath");
    std::size_t length = 0;
    const char *latex = CheckString(L, 2, "insertMath", &length);
    CheckNoMore(L, 2, "insertMath");
    PostInsertMath(QByteArray(latex, static_cast<int>(length)));
    return 0;
}

} // namespace

const luaL_Reg kDocumentFunctions[] = {
    { "getText", GetText },
    { "setText", SetText },
    { "appendText", AppendText },
    { "insertText", InsertText },
    { "insertTable", InsertTable },
    { "insertMath", InsertMath },
    { "insertCode", InsertCode },
    { "getPositionTextType", GetPositionTextType },
    { "copyCurrentImage", PointAction<&MEventContext::copyImage> },
    { "copyCurrentImageMarkdown", PointAction<&MEventContext::copyImageMarkdown> },
    { "copyCurrentImageUrl", PointAction<&MEventContext::copyImageUrl> },
    { "copyCurrentTableMarkdown", PointAction<&MEventContext::copyTableMarkdown> },
    { "insertTableRowUp", PointAction<&MEventContext::insertTableRowUp> },
    { "insertTableRowDown", PointAction<&MEventContext::insertTableRowDown> },
    { "insertTableColumnLeft", PointAction<&MEventContext::insertTableColumnLeft> },
    { "insertTableColumnRight", PointAction<&MEventContext::insertTableColumnRight> },
    { "removeCurrentTable", PointAction<&MEventContext::removeTable> },
    { "removeCurrentRow", PointAction<&MEventContext::removeRow> },
    { "removeCurrentColumn", PointAction<&MEventContext::removeColumn> },
    { nullptr, nullptr },
};

// No function hands a BaseTextEdit to a script; a box of one, should a
// later library make it, stands for the main editor item, which the methods
// reach on the UI thread.
void DeclareBaseTextEditClass(lua_State *L)
{
    static const luaL_Reg methods[] = {
        { "insertTable", EditInsertTable },
        { "insertMath", EditInsertMath },
        { nullptr, nullptr },
    };
    DeclareClass(L, kEditClass, methods);
}

} // namespace silk::script
