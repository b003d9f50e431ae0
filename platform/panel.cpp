// Open and save panels on GtkFileChooserDialog. Project packages and libraries are folders: the open panel takes
// such a folder as the chosen document when the user opens it instead of browsing into it.
#include "platform/panel.h"

#include "platform/win_internal.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <system_error>

namespace {

// Runs modal GTK choosers for files, a save path, a folder or a colour and returns plain paths or
// a colour. A request first takes the oldest scripted answer; without one it builds a dialog, runs
// it, collects the result and destroys it. While an open or save dialog runs, a folder-change
// handler ends it with a response of its own once the user enters a package folder. The open, save
// and folder panels share one queue of scripted paths, so answers must be pushed in the order the
// panels will be asked for; colours have a separate queue.
std::deque<std::vector<std::string>> gScript;
std::deque<std::function<bool(PanelColor&)>> gColorScript;
std::string gLastColorPrompt;
PanelOptions gLast;

// Gives "vrf" for "Plan.VRF" and "gz" for "a.tar.gz"; a name without an extension, or one like
// ".vrf", gives an empty string. The unsigned char parameter matters because tolower is undefined
// for negative values.
std::string LowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

// The extension must come in lower case without its dot, as LowerExtension returns it; the list
// entries are normalised here. An empty list matches nothing, so callers for whom an empty list
// means every file test for that themselves.
bool HasType(const std::vector<std::string>& types, const std::string& ext) {
    for (const std::string& t : types) {
        std::string lower = t;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (!lower.empty() && lower[0] == '.') lower.erase(0, 1);
        if (lower == ext) return true;
    }
    return false;
}

// The extension is added, not exchanged: with types "vrf" and "pdf", "plan" becomes "plan.vrf",
// "plan.v2" becomes "plan.v2.vrf" and "plan.PDF" stays as it is. An empty path stays empty instead
// of turning into a bare extension.
std::string WithExtension(const PanelOptions& options, const std::string& path) {
    if (path.empty() || options.allowedTypes.empty()) return path;
    std::filesystem::path p(path);
    if (HasType(options.allowedTypes, LowerExtension(p))) return path;
    std::string ext = options.allowedTypes.front();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return path + "." + ext;
}

// Takes the first visible window in the order of WinList. With none visible the dialog simply has
// no parent.
GtkWindow* PanelParent() {
    for (Win* w : WinList())
        if (w->visible) return GTK_WINDOW(w->window);
    return nullptr;
}

// GTK's predefined responses are negative, so a positive number cannot be mistaken for accept,
// cancel or a closed dialog.
constexpr int kPackageChosen = 1;

// Shared between PanelChooseFiles, which holds it on its stack, and FolderChanged, which gets it
// as signal data.
struct OpenRun {
    const PanelOptions* options = nullptr;
    GtkWidget* dialog = nullptr;
    std::string package; // a package folder the user opened
};

// The data is the caller's PanelOptions, which must outlive the dialog. Entries without a local
// file name pass. The error_code form of is_directory is used so that no exception runs through
// GTK's C code; an unreadable entry is then judged as a file.
gboolean FilterAccepts(const GtkFileFilterInfo* info, gpointer data) {
    const auto* options = static_cast<const PanelOptions*>(data);
    if (!info->filename) return TRUE;
    std::error_code ec;
    if (std::filesystem::is_directory(info->filename, ec)) return TRUE; // folders can be browsed
    return options->allowedTypes.empty() || HasType(options->allowedTypes, LowerExtension(info->filename));
}

// Ordinary folders pass so they can be browsed, but a package folder must be of a document type.
// With package types "vrf" and "vrl" and document type "vrf", the folders "Photos" and "a.vrf"
// show and "b.vrl" is hidden. A file has to satisfy both the document types and the allowed types.
gboolean DocumentFilterAccepts(const GtkFileFilterInfo* info, gpointer data) {
    const auto* options = static_cast<const PanelOptions*>(data);
    if (!info->filename) return TRUE;
    std::error_code ec;
    std::string ext = LowerExtension(info->filename);
    if (std::filesystem::is_directory(info->filename, ec))
        return !HasType(options->packageTypes, ext) || HasType(options->documentTypes, ext);
    return HasType(options->documentTypes, ext) &&
           (options->allowedTypes.empty() || HasType(options->allowedTypes, ext));
}

void FolderChanged(GtkFileChooser* chooser, gpointer data) {
    auto* run = static_cast<OpenRun*>(data);
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    if (!folder) return;
    std::string path = folder;
    g_free(folder);
    // Only the first package entered counts; further folder changes before the dialog closes must
    // not replace it or send a second response.
    if (run->package.empty() && HasType(run->options->packageTypes, LowerExtension(path))) {
        run->package = path;
        // A response of our own: the chooser would refuse an acceptance with no file selected.
        gtk_dialog_response(GTK_DIALOG(run->dialog), kPackageChosen);
    }
}

GtkWidget* MakeChooser(const PanelOptions& options, GtkFileChooserAction action, const char* acceptLabel) {
    // The caller's prompt is used as given; otherwise the label is looked up in GTK's own
    // translations, so the button follows the user's language.
    const char* accept = options.prompt.empty() ? g_dgettext("gtk30", acceptLabel) : options.prompt.c_str();
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(options.title.c_str(), PanelParent(), action, g_dgettext("gtk30", "_Cancel"),
                                    GTK_RESPONSE_CANCEL, accept, GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    if (!options.startFolder.empty())
        gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), options.startFolder.c_str());
    if (!options.message.empty()) {
        GtkWidget* label = gtk_label_new(options.message.c_str());
        gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
        gtk_file_chooser_set_extra_widget(GTK_FILE_CHOOSER(dialog), label);
    }
    return dialog;
}

// The list and its strings belong to the caller of GTK: each name is copied and freed, then the
// list nodes are freed.
std::vector<std::string> ChooserFilenames(GtkWidget* dialog) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    for (GSList* f = files; f; f = f->next) {
        paths.emplace_back(static_cast<char*>(f->data));
        g_free(f->data);
    }
    g_slist_free(files);
    return paths;
}

// The options are recorded before the queue is looked at, so PanelLastOptions also reports panels
// that were really shown. True means an answer was taken, not that something was chosen: an empty
// answer stands for a cancelled panel.
bool TakeScript(const PanelOptions& options, std::vector<std::string>* answer) {
    gLast = options;
    if (gScript.empty()) return false;
    *answer = gScript.front();
    gScript.pop_front();
    return true;
}

} // namespace

bool PanelAccepts(const PanelOptions& options, const std::string& path) {
    std::error_code ec;
    std::filesystem::path p(path);
    // A folder is judged by the package types alone, so a plain folder is refused even when the
    // allowed types are empty and would let every file through.
    if (std::filesystem::is_directory(p, ec)) return HasType(options.packageTypes, LowerExtension(p));
    if (!std::filesystem::is_regular_file(p, ec)) return false;
    return options.allowedTypes.empty() || HasType(options.allowedTypes, LowerExtension(p));
}

std::vector<std::string> PanelChooseFiles(const PanelOptions& options) {
    std::vector<std::string> chosen;
    bool scripted = TakeScript(options, &chosen);
    if (!scripted) {
        if (!WinEnsureGtk()) return {};
        OpenRun run;
        run.options = &options;
        GtkWidget* dialog = MakeChooser(options, GTK_FILE_CHOOSER_ACTION_OPEN, "_Open");
        run.dialog = dialog;
        gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), options.multiple);
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_FILENAME, FilterAccepts, const_cast<PanelOptions*>(&options),
                                   nullptr);
        // With one filter there is nothing to choose, so it is set without being added to the list
        // of filters. Otherwise both are added and the narrower one is made current.
        if (options.documentTypes.empty()) {
            gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), filter);
        } else {
            GtkFileFilter* documents = gtk_file_filter_new();
            gtk_file_filter_set_name(documents, options.documentFilterName.c_str());
            gtk_file_filter_add_custom(documents, GTK_FILE_FILTER_FILENAME, DocumentFilterAccepts,
                                       const_cast<PanelOptions*>(&options), nullptr);
            gtk_file_filter_set_name(filter, "*");
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), documents);
            gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
            gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(dialog), documents);
        }
        g_signal_connect(dialog, "current-folder-changed", G_CALLBACK(FolderChanged), &run);
        int response = gtk_dialog_run(GTK_DIALOG(dialog));
        // Disconnected before the dialog is destroyed, so that a folder change during teardown no
        // longer reaches the run record.
        g_signal_handlers_disconnect_by_data(dialog, &run);
        // For a package the path comes from the run record, because the chooser is then inside the
        // folder and has no file selected.
        if (response == kPackageChosen)
            chosen = {run.package};
        else if (response == GTK_RESPONSE_ACCEPT)
            chosen = ChooserFilenames(dialog);
        gtk_widget_destroy(dialog);
    }
    // Scripted and real choices pass the same test here. The cut to one path comes after it, so a
    // rejected first path does not use up the single place: a missing file followed by two
    // acceptable ones yields the first of those two.
    std::vector<std::string> accepted;
    for (const std::string& path : chosen)
        if (PanelAccepts(options, path)) accepted.push_back(path);
    if (!options.multiple && accepted.size() > 1) accepted.resize(1);
    return accepted;
}

namespace {

// The save panel's counterpart of OpenRun. It also remembers the start folder, because that folder
// may itself carry a document extension and would otherwise be taken as the choice at once.
struct SaveRun {
    const PanelOptions* options = nullptr;
    GtkWidget* dialog = nullptr;
    std::string startFolder;
    std::string package; // a package of the saved type that the chooser went into
};

// The chooser goes into a folder whose name is the document's own (an existing package typed as the name, or
// opened): that folder is the document chosen, as a file of the name would be.
void SaveFolderChanged(GtkFileChooser* chooser, gpointer data) {
    auto* run = static_cast<SaveRun*>(data);
    gchar* folder = gtk_file_chooser_get_current_folder(chooser);
    if (!folder) return;
    std::string path = folder;
    g_free(folder);
    std::string ext = LowerExtension(path);
    // Nothing happens when a package is already waiting for its answer, when the chooser is in its
    // start folder, or when the folder has no document extension. Unlike the open panel, allowed
    // types count here as well as package types.
    if (!run->package.empty() || path == run->startFolder ||
        !(HasType(run->options->allowedTypes, ext) || HasType(run->options->packageTypes, ext)))
        return;
    run->package = path;
    gtk_dialog_response(GTK_DIALOG(run->dialog), kPackageChosen);
}

// The chooser's own question before a document is replaced, asked for a package: true when the user replaces it.
bool ConfirmReplacePackage(GtkWidget* parent, const std::string& path) {
    std::filesystem::path p(path);
    // For "/docs/jobs/plan.vrf" the question names "plan.vrf" and the folder "jobs".
    std::string name = p.filename().string(), folder = p.parent_path().filename().string();
    // The texts are keys into GTK's translations and must match them to the letter, double spaces
    // and curly quotes included, or the question appears untranslated.
    GtkWidget* ask = gtk_message_dialog_new(
        GTK_WINDOW(parent), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION,
        GTK_BUTTONS_NONE, g_dgettext("gtk30", "A file named “%s” already exists.  Do you want to replace it?"),
        name.c_str());
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(ask),
        g_dgettext("gtk30", "The file already exists in “%s”.  Replacing it will overwrite its contents."),
        folder.c_str());
    gtk_dialog_add_button(GTK_DIALOG(ask), g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(ask), g_dgettext("gtk30", "_Replace"), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(ask), GTK_RESPONSE_ACCEPT);
    // Closing the question without a button gives another response and so counts as not replacing.
    bool replace = gtk_dialog_run(GTK_DIALOG(ask)) == GTK_RESPONSE_ACCEPT;
    gtk_widget_destroy(ask);
    return replace;
}

} // namespace

std::string PanelChooseSavePath(const PanelOptions& options) {
    std::vector<std::string> chosen;
    if (!TakeScript(options, &chosen)) {
        if (!WinEnsureGtk()) return {};
        GtkWidget* dialog = MakeChooser(options, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save");
        // This covers existing files chosen by name; a package folder ends the dialog through
        // SaveFolderChanged and is asked about by ConfirmReplacePackage.
        gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
        gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog),
                                          WithExtension(options, options.defaultName).c_str());
        SaveRun run;
        run.options = &options;
        run.dialog = dialog;
        // The folder the panel starts in is never taken for a choice, also when the panel picks it itself.
        run.startFolder = options.startFolder;
        // A start folder from the options takes precedence; the chooser's current folder is used
        // only when none was given. The returned string is freed either way.
        if (gchar* current = gtk_file_chooser_get_current_folder(GTK_FILE_CHOOSER(dialog))) {
            if (run.startFolder.empty()) run.startFolder = current;
            g_free(current);
        }
        g_signal_connect(dialog, "current-folder-changed", G_CALLBACK(SaveFolderChanged), &run);
        // Only a declined package replacement goes round again; accepting, cancelling or closing
        // the dialog leaves the loop. The dialog is not destroyed by gtk_dialog_run, so it can be
        // run again.
        for (;;) {
            int response = gtk_dialog_run(GTK_DIALOG(dialog));
            if (response == GTK_RESPONSE_ACCEPT) chosen = ChooserFilenames(dialog);
            if (response != kPackageChosen) break;
            if (ConfirmReplacePackage(dialog, run.package)) {
                chosen = {run.package};
                break;
            }
            // Not replaced: back where the package lies, its name still there to be changed.
            std::filesystem::path p(run.package);
            // The parent becomes the start folder before the chooser is sent there. If the parent
            // has a document extension too, as in "old.vrf/plan.vrf", the folder change would
            // otherwise select "old.vrf". Clearing the package lets the next one entered be
            // noticed.
            run.startFolder = p.parent_path().string();
            run.package.clear();
            gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), run.startFolder.c_str());
            gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), p.filename().c_str());
        }
        g_signal_handlers_disconnect_by_data(dialog, &run);
        gtk_widget_destroy(dialog);
    }
    // A scripted path gets its extension here as well; only the first path of an answer is used,
    // and no replace question is asked for it.
    return chosen.empty() ? std::string() : WithExtension(options, chosen.front());
}

std::string PanelChooseFolder(const PanelOptions& options) {
    std::vector<std::string> chosen;
    if (!TakeScript(options, &chosen)) {
        if (!WinEnsureGtk()) return {};
        // No folder-change handler is connected, so packages can be entered and selected like
        // other folders.
        GtkWidget* dialog = MakeChooser(options, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Select");
        if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) chosen = ChooserFilenames(dialog);
        gtk_widget_destroy(dialog);
    }
    std::error_code ec;
    // Returns the first path that is an existing folder, whether scripted or chosen; an answer
    // with none gives the same empty result as cancelling.
    for (const std::string& path : chosen)
        if (std::filesystem::is_directory(path, ec)) return path;
    return {};
}

void PanelScript(const std::vector<std::string>& paths) {
    gScript.push_back(paths);
}

size_t PanelScriptedLeft() {
    return gScript.size();
}

PanelOptions PanelLastOptions() {
    return gLast;
}

bool PanelChooseColor(const std::string& prompt, PanelColor& color) {
    gLastColorPrompt = prompt;
    if (!gColorScript.empty()) {
        // Moved out and removed from the queue before it is called, so an answer that pushes
        // another one or opens a further chooser finds the queue already advanced.
        std::function<bool(PanelColor&)> answer = std::move(gColorScript.front());
        gColorScript.pop_front();
        // The answer works on a copy, so a declined one leaves the caller's colour unchanged
        // whatever it wrote. An empty function counts as declined.
        PanelColor chosen = color;
        if (!answer || !answer(chosen)) return false;
        color = chosen;
        return true;
    }
    if (!WinEnsureGtk()) return false;
    GtkWidget* dialog = gtk_color_chooser_dialog_new(prompt.c_str(), nullptr);
    // PanelColor has no alpha component, so transparency is not offered.
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    GdkRGBA rgba{color.red / 65535.0, color.green / 65535.0, color.blue / 65535.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
    // GTK's colour dialog answers with OK, not with the accept response of the file panels.
    bool chosen = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK;
    if (chosen) {
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &rgba);
        // Rounds instead of cutting off, so an untouched colour comes back with the same numbers;
        // 0.5 becomes 32768. The clamp keeps the value within 16 bits before the conversion.
        auto component = [](double v) { return uint16_t(std::lround(std::clamp(v, 0.0, 1.0) * 65535.0)); };
        color = PanelColor{component(rgba.red), component(rgba.green), component(rgba.blue)};
    }
    gtk_widget_destroy(dialog);
    return chosen;
}

void PanelScriptColor(std::function<bool(PanelColor& color)> answer) {
    gColorScript.push_back(std::move(answer));
}

size_t PanelColorScriptedLeft() {
    return gColorScript.size();
}

std::string PanelLastColorPrompt() {
    return gLastColorPrompt;
}
