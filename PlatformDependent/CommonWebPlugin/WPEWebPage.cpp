// The web engine's pages (see WPEWebPage.h).
//
// Index: the engine's thread (a task queue drained on its GLib loop); the
// page as the engine's thread keeps it (the view, its signals, the frame
// export, the watchdog and the error page); the handle the main thread
// holds; the web processes.
#include "PlatformDependent/CommonWebPlugin/WPEWebPage.h"

#include <dirent.h>
#include <unistd.h>
#include <wayland-server.h>
#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>
#include <wpe/webkit.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <utility>
#include <mutex>
#include <thread>

#include "Platform/Host/OpenURL.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// ---- The engine's thread ---------------------------------------------------------------

class EngineThread
{
public:
    static EngineThread& Get()
    {
        static EngineThread thread;
        return thread;
    }

    // Runs the task on the engine's thread, after every task posted before
    // it; never waits for it.
    void Post(std::function<void()> task)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        const bool wake = m_Tasks.empty();
        m_Tasks.push_back(std::move(task));
        if (wake && m_Context != nullptr)
        {
            GSource* source = g_idle_source_new();
            g_source_set_callback(source, &EngineThread::Drain, this, nullptr);
            g_source_attach(source, m_Context);
            g_source_unref(source);
        }
    }

    bool Started() const { return m_Started; }

private:
    EngineThread()
    {
        // The engine's processes would look for an accessibility bus this
        // host does not run, and say so on the console: the toolkit bridge
        // is switched off, and the engine is given an empty bus address so
        // that it does not ask the session bus for one.
        setenv("NO_AT_BRIDGE", "1", 0);
        setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 0);
        m_Context = g_main_context_new();
        m_Loop = g_main_loop_new(m_Context, FALSE);
        m_Thread = std::thread([this] { Run(); });
    }

    ~EngineThread()
    {
        // The process ends: the loop stops, and the thread is waited for a
        // moment only (an engine stuck in a call must not hold the exit).
        Post([this] { g_main_loop_quit(m_Loop); });
        std::unique_lock<std::mutex> lock(m_Mutex);
        const bool ended = m_Ended.wait_for(lock, std::chrono::seconds(2), [this] { return m_Stopped; });
        lock.unlock();
        if (ended)
            m_Thread.join();
        else
            m_Thread.detach();
    }

    void Run()
    {
        g_main_context_push_thread_default(m_Context);
        wpe_loader_init("libWPEBackend-fdo-1.0.so.1");
        m_Started = wpe_fdo_initialize_shm();
        if (!m_Started)
            ErrorString("The web engine's shared-memory backend did not start: no page can be shown");
        g_main_loop_run(m_Loop);
        g_main_context_pop_thread_default(m_Context);
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopped = true;
        m_Ended.notify_all();
    }

    static gboolean Drain(gpointer data)
    {
        auto* self = static_cast<EngineThread*>(data);
        for (;;)
        {
            std::function<void()> task;
            {
                std::lock_guard<std::mutex> lock(self->m_Mutex);
                if (self->m_Tasks.empty())
                    return G_SOURCE_REMOVE;
                task = std::move(self->m_Tasks.front());
                self->m_Tasks.pop_front();
            }
            task();
        }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    std::deque<std::function<void()>> m_Tasks;
    GMainContext* m_Context = nullptr;
    GMainLoop* m_Loop = nullptr;
    std::thread m_Thread;
    bool m_Started = false;
    bool m_Stopped = false;
};

// What both threads see of one page.
struct Shared
{
    std::mutex mutex;
    WebPageState state;
    WebPageFrame frame;
};

// ---- The page on the engine's thread -------------------------------------------------------

const char kBlank[] = "about:blank";

// The view shows web pages only: the engine's own pages (some of which end
// the process when asked for here), local files and inline documents are
// never handed to it, and it takes addresses as UTF-8 text (other bytes it
// drops without a word).
bool IsWebPageAddress(const std::string& address)
{
    return IsOpenableURL(address) && g_utf8_validate(address.data(), gssize(address.size()), nullptr);
}

double Seconds() { return double(g_get_monotonic_time()) / 1e6; }

uint32_t Milliseconds() { return uint32_t(g_get_monotonic_time() / 1000); }

// The frame export's side: it outlives the page while the engine still
// holds the backend, and hands frames to the shared state only.
struct Export
{
    std::shared_ptr<Shared> shared;
    wpe_view_backend_exportable_fdo* exportable = nullptr;

    static void Frame(void* data, wpe_fdo_shm_exported_buffer* buffer)
    {
        auto* self = static_cast<Export*>(data);
        wl_shm_buffer* shm = wpe_fdo_shm_exported_buffer_get_shm_buffer(buffer);
        if (shm != nullptr)
        {
            wl_shm_buffer_begin_access(shm);
            const int width = wl_shm_buffer_get_width(shm), height = wl_shm_buffer_get_height(shm);
            const int stride = wl_shm_buffer_get_stride(shm);
            const bool opaque = wl_shm_buffer_get_format(shm) == WL_SHM_FORMAT_XRGB8888;
            const auto* pixels = static_cast<const uint8_t*>(wl_shm_buffer_get_data(shm));
            if (pixels != nullptr && width > 0 && height > 0 && stride >= width * 4)
            {
                std::lock_guard<std::mutex> lock(self->shared->mutex);
                WebPageFrame& frame = self->shared->frame;
                frame.width = width;
                frame.height = height;
                frame.rgba.resize(size_t(width) * size_t(height) * 4);
                // The buffer holds each pixel as B, G, R, A bytes.
                for (int y = 0; y < height; ++y)
                {
                    const uint8_t* from = pixels + size_t(y) * size_t(stride);
                    uint8_t* to = &frame.rgba[size_t(y) * size_t(width) * 4];
                    for (int x = 0; x < width; ++x, from += 4, to += 4)
                    {
                        to[0] = from[2];
                        to[1] = from[1];
                        to[2] = from[0];
                        to[3] = opaque ? 255 : from[3];
                    }
                }
                ++frame.serial;
            }
            wl_shm_buffer_end_access(shm);
        }
        wpe_view_backend_exportable_fdo_dispatch_release_shm_exported_buffer(self->exportable, buffer);
        wpe_view_backend_exportable_fdo_dispatch_frame_complete(self->exportable);
    }

    static void Destroy(gpointer data)
    {
        auto* self = static_cast<Export*>(data);
        wpe_view_backend_exportable_fdo_destroy(self->exportable);
        delete self;
    }
};

const wpe_view_backend_exportable_fdo_client kExportClient = {nullptr, nullptr, &Export::Frame, nullptr, nullptr};

class Page
{
public:
    Page(std::shared_ptr<Shared> shared, const WebPageOptions& options) : m_Shared(std::move(shared)), m_Options(options)
    {
        const uint32_t width = uint32_t(std::max(options.width, 1)), height = uint32_t(std::max(options.height, 1));
        auto* sink = new Export{m_Shared, nullptr};
        sink->exportable = wpe_view_backend_exportable_fdo_create(&kExportClient, sink, width, height);
        if (sink->exportable == nullptr)
        {
            delete sink;
            ErrorString("The web engine could not make a view");
            return;
        }
        m_Backend = wpe_view_backend_exportable_fdo_get_view_backend(sink->exportable);
        WebKitWebViewBackend* backend = webkit_web_view_backend_new(m_Backend, &Export::Destroy, sink);
        // A context of its own: its web and network processes end with the
        // page, and it keeps no cookies, caches or history on disk.
        m_Context = webkit_web_context_new_ephemeral();
        webkit_web_context_set_cache_model(m_Context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        m_View = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "backend", backend, "web-context", m_Context, nullptr));
        WebKitColor white = {1, 1, 1, 1};
        webkit_web_view_set_background_color(m_View, &white);
        if (options.zoom > 0)
            webkit_web_view_set_zoom_level(m_View, options.zoom);
        WebKitSettings* settings = webkit_web_view_get_settings(m_View);
        webkit_settings_set_enable_developer_extras(settings, FALSE);
        webkit_settings_set_enable_page_cache(settings, FALSE);
        wpe_view_backend_add_activity_state(m_Backend, wpe_view_activity_state_visible | wpe_view_activity_state_focused |
                                                           wpe_view_activity_state_in_window);
        g_signal_connect(m_View, "load-changed", G_CALLBACK(&Page::LoadChanged), this);
        g_signal_connect(m_View, "load-failed", G_CALLBACK(&Page::LoadFailed), this);
        g_signal_connect(m_View, "web-process-terminated", G_CALLBACK(&Page::ProcessEnded), this);
        g_signal_connect(m_View, "notify::estimated-load-progress", G_CALLBACK(&Page::Progressed), this);
        g_signal_connect(m_View, "notify::is-web-process-responsive", G_CALLBACK(&Page::Progressed), this);
        g_signal_connect(webkit_web_view_get_back_forward_list(m_View), "changed", G_CALLBACK(&Page::HistoryChanged),
                         this);
        // On the engine thread's own loop: a source of the process's
        // default context would run only if someone ran that one.
        m_Watchdog = g_timeout_source_new(250);
        g_source_set_callback(m_Watchdog, &Page::Watch, this, nullptr);
        g_source_attach(m_Watchdog, g_main_context_get_thread_default());
    }

    ~Page()
    {
        if (m_Watchdog != nullptr)
        {
            g_source_destroy(m_Watchdog);
            g_source_unref(m_Watchdog);
        }
        if (m_View != nullptr)
        {
            g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(m_View), this);
            g_signal_handlers_disconnect_by_data(m_View, this);
            webkit_web_view_stop_loading(m_View);
            g_object_unref(m_View);
        }
        if (m_Context != nullptr)
            g_object_unref(m_Context);
    }

    void Load(const std::string& url)
    {
        if (m_View == nullptr)
            return;
        m_ErrorPending = false;
        m_LastProgress = Seconds();
        if (!IsWebPageAddress(url))
            ShowError(IsOpenableURL(url) ? "The address is not UTF-8 text"
                                         : "Only web pages (http and https addresses) are shown",
                      url);
        else
            webkit_web_view_load_uri(m_View, url.c_str());
        Publish();
    }

    void GoBack()
    {
        if (m_View != nullptr && webkit_web_view_can_go_back(m_View))
        {
            m_LastProgress = Seconds();
            webkit_web_view_go_back(m_View);
        }
    }

    void GoForward()
    {
        if (m_View != nullptr && webkit_web_view_can_go_forward(m_View))
        {
            m_LastProgress = Seconds();
            webkit_web_view_go_forward(m_View);
        }
    }

    void Reload()
    {
        if (m_View == nullptr)
            return;
        m_LastProgress = Seconds();
        // The error page stands for the address that failed: reloading it
        // tries that address again (one that stands for none shows again).
        if (!ShowsError())
            webkit_web_view_reload(m_View);
        else if (m_FailedUri.empty())
            ShowError(std::string(m_ErrorDescription), std::string());
        else
            Load(m_FailedUri);
    }

    void Resize(int width, int height, double zoom)
    {
        if (m_View == nullptr)
            return;
        m_Options.width = std::max(width, 1);
        m_Options.height = std::max(height, 1);
        wpe_view_backend_dispatch_set_size(m_Backend, uint32_t(m_Options.width), uint32_t(m_Options.height));
        if (zoom > 0)
            webkit_web_view_set_zoom_level(m_View, zoom);
    }

    void Touch(int phase, int x, int y)
    {
        if (m_Backend == nullptr)
            return;
        const wpe_input_touch_event_type type = phase == 0   ? wpe_input_touch_event_type_down
                                                : phase == 1 ? wpe_input_touch_event_type_motion
                                                             : wpe_input_touch_event_type_up;
        const uint32_t time = Milliseconds();
        wpe_input_touch_event_raw point = {type, time, 0, x, y};
        wpe_input_touch_event event = {&point, 1, type, 0, time, 0};
        wpe_view_backend_dispatch_touch_event(m_Backend, &event);
    }

    void Key(uint32_t keySymbol, bool down)
    {
        if (m_Backend == nullptr || keySymbol == 0)
            return;
        wpe_input_keyboard_event event = {Milliseconds(), keySymbol, 0, down, 0};
        wpe_view_backend_dispatch_keyboard_event(m_Backend, &event);
    }

private:
    bool ShowsError()
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        return m_Shared->state.showsError;
    }

    // The view's error page, the address that failed standing in the
    // history and the address field for it; an address that is no web page
    // is not given to the engine even as that, the page stands for a blank
    // one (reloading still tries the address, and is refused again).
    void ShowError(const std::string& description, const std::string& failingUri)
    {
        if (m_View == nullptr)
            return;
        m_FailedUri = failingUri;
        m_ErrorDescription = description;
        m_ErrorPending = true;
        m_LastProgress = Seconds();
        const std::string html = WebPageErrorHTML(description);
        webkit_web_view_load_alternate_html(m_View, html.c_str(),
                                            IsWebPageAddress(failingUri) ? failingUri.c_str() : kBlank, nullptr);
    }

    void Publish()
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        WebPageState& state = m_Shared->state;
        state.loading = webkit_web_view_is_loading(m_View);
        state.progress = webkit_web_view_get_estimated_load_progress(m_View);
        state.canGoBack = webkit_web_view_can_go_back(m_View);
        state.canGoForward = webkit_web_view_can_go_forward(m_View);
        const char* uri = webkit_web_view_get_uri(m_View);
        state.uri = uri != nullptr ? uri : "";
    }

    static void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data)
    {
        auto* self = static_cast<Page*>(data);
        self->m_LastProgress = Seconds();
        const char* uri = webkit_web_view_get_uri(view);
        const std::string current = uri != nullptr ? uri : "";
        if (event == WEBKIT_LOAD_STARTED)
            self->m_Starting = current;
        if (event == WEBKIT_LOAD_COMMITTED)
        {
            std::lock_guard<std::mutex> lock(self->m_Shared->mutex);
            self->m_Shared->state.showsError = self->m_ErrorPending;
            self->m_ErrorPending = false;
        }
        self->Publish();
        if (event != WEBKIT_LOAD_FINISHED)
            return;
        // An address the engine will not dial (a port it keeps closed) ends
        // in an empty page and no report of a failure: it failed all the
        // same.
        const std::string started = std::exchange(self->m_Starting, std::string());
        if (current == kBlank && !started.empty() && started != kBlank && !self->ShowsError())
            self->ShowError("The address's port is not allowed", started);
    }

    static gboolean LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failingUri, GError* error, gpointer data)
    {
        auto* self = static_cast<Page*>(data);
        const std::string failing = failingUri != nullptr ? failingUri : "";
        // A load replaced by another (a new address, back, the watchdog's
        // stop) is no failure of the page. The engine also cancels a load
        // that a server sends on to an address of another kind (its own
        // pages, a local file): that one failed, and the error page stands
        // for the address that sent it there.
        if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
            g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
        {
            if (!failing.empty() && failing != kBlank && !IsWebPageAddress(failing))
                self->ShowError("The page was sent on to an address that is not a web page",
                                std::exchange(self->m_Starting, std::string()));
            else
                self->Publish();
            return TRUE;
        }
        const std::string description =
            error != nullptr && error->message != nullptr ? error->message : "The page could not be loaded";
        self->ShowError(description, failing);
        return TRUE;
    }

    static void ProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data)
    {
        auto* self = static_cast<Page*>(data);
        {
            std::lock_guard<std::mutex> lock(self->m_Shared->mutex);
            ++self->m_Shared->state.webProcessEnds;
        }
        const char* uri = webkit_web_view_get_uri(view);
        const std::string failing = uri != nullptr ? uri : "";
        const char* why = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "The page used too much memory"
                          : reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ? "The page stopped answering"
                                                                           : "The page's web process ended";
        self->ShowError(why, self->m_ErrorPending ? self->m_FailedUri : failing);
    }

    static void Progressed(GObject*, GParamSpec*, gpointer data)
    {
        auto* self = static_cast<Page*>(data);
        self->m_LastProgress = Seconds();
        self->Publish();
    }

    static void HistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer, gpointer data)
    {
        static_cast<Page*>(data)->Publish();
    }

    // A load that stalls, or a page whose process stops answering, ends in
    // the error page instead of a view that waits for ever.
    static gboolean Watch(gpointer data)
    {
        auto* self = static_cast<Page*>(data);
        const double now = Seconds();
        if (webkit_web_view_get_is_web_process_responsive(self->m_View))
            self->m_LastAnswer = now;
        else if (now - self->m_LastAnswer > self->m_Options.hangSeconds)
        {
            self->m_LastAnswer = now;
            // The engine reports the end (ProcessEnded), which shows the page.
            webkit_web_view_terminate_web_process(self->m_View);
            return G_SOURCE_CONTINUE;
        }
        if (webkit_web_view_is_loading(self->m_View) && now - self->m_LastProgress > self->m_Options.hangSeconds)
        {
            const char* uri = webkit_web_view_get_uri(self->m_View);
            const std::string failing = self->m_ErrorPending ? self->m_FailedUri : uri != nullptr ? uri : "";
            webkit_web_view_stop_loading(self->m_View);
            self->ShowError("The page did not load in time", failing);
        }
        return G_SOURCE_CONTINUE;
    }

    std::shared_ptr<Shared> m_Shared;
    WebPageOptions m_Options;
    wpe_view_backend* m_Backend = nullptr;
    WebKitWebContext* m_Context = nullptr;
    WebKitWebView* m_View = nullptr;
    GSource* m_Watchdog = nullptr;
    double m_LastProgress = Seconds();
    double m_LastAnswer = Seconds();
    bool m_ErrorPending = false;
    std::string m_FailedUri;
    std::string m_ErrorDescription;
    // The address of the load under way, as it started.
    std::string m_Starting;
};

// ---- The handle on the main thread -----------------------------------------------------------

uint32_t KeySymbol(const std::string& name)
{
    struct Row
    {
        const char* name;
        uint32_t symbol;
    };
    // The keyboard symbols of the X keyboard extension.
    static const Row rows[] = {{"left", 0xff51},   {"up", 0xff52},     {"right", 0xff53},    {"down", 0xff54},
                               {"return", 0xff0d}, {"escape", 0xff1b}, {"backspace", 0xff08}};
    for (const Row& row : rows)
        if (name == row.name)
            return row.symbol;
    return 0;
}

// The code points of UTF-8 text; a broken sequence is skipped.
std::vector<uint32_t> CodePoints(const std::string& utf8)
{
    std::vector<uint32_t> points;
    const char* text = utf8.c_str();
    const char* end = text + utf8.size();
    while (text < end)
    {
        const gunichar c = g_utf8_get_char_validated(text, end - text);
        if (c == gunichar(-1) || c == gunichar(-2))
        {
            ++text;
            continue;
        }
        points.push_back(c);
        text = g_utf8_next_char(text);
    }
    return points;
}

class WPEWebPage : public IWebPage
{
public:
    explicit WPEWebPage(const WebPageOptions& options)
        : m_Shared(std::make_shared<Shared>()), m_Slot(std::make_shared<Page*>(nullptr))
    {
        // The page is made, used and ended on the engine's thread only; the
        // tasks run in order, so the slot holds the page before any task
        // reads it, and the tasks share the slot, not this handle.
        Run([slot = m_Slot, shared = m_Shared, options] { *slot = new Page(shared, options); });
    }

    ~WPEWebPage() override
    {
        Run([slot = m_Slot] {
            delete *slot;
            *slot = nullptr;
        });
    }

    void Load(const std::string& url) override
    {
        {
            std::lock_guard<std::mutex> lock(m_Shared->mutex);
            m_Shared->state.loading = true;
            m_Shared->state.progress = 0;
        }
        OnPage([url](Page& page) { page.Load(url); });
    }
    void GoBack() override { OnPage([](Page& page) { page.GoBack(); }); }
    void GoForward() override { OnPage([](Page& page) { page.GoForward(); }); }
    void Reload() override { OnPage([](Page& page) { page.Reload(); }); }
    void Resize(int width, int height, double zoom) override
    {
        OnPage([=](Page& page) { page.Resize(width, height, zoom); });
    }
    void Touch(int phase, int x, int y) override { OnPage([=](Page& page) { page.Touch(phase, x, y); }); }
    void Key(const std::string& name, bool down) override
    {
        const uint32_t symbol = KeySymbol(name);
        OnPage([=](Page& page) { page.Key(symbol, down); });
    }
    void Text(const std::string& utf8) override
    {
        const std::vector<uint32_t> points = CodePoints(utf8);
        OnPage([points](Page& page) {
            for (uint32_t point : points)
            {
                const uint32_t symbol = wpe_unicode_to_key_code(point);
                page.Key(symbol, true);
                page.Key(symbol, false);
            }
        });
    }

    WebPageState State() override
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        return m_Shared->state;
    }

    bool TakeFrame(WebPageFrame& frame) override
    {
        std::lock_guard<std::mutex> lock(m_Shared->mutex);
        if (m_Shared->frame.serial == frame.serial || m_Shared->frame.rgba.empty())
            return false;
        frame.width = m_Shared->frame.width;
        frame.height = m_Shared->frame.height;
        frame.serial = m_Shared->frame.serial;
        // The engine writes its next frame into the buffer handed back.
        std::swap(frame.rgba, m_Shared->frame.rgba);
        return true;
    }

private:
    void Run(std::function<void()> task) { EngineThread::Get().Post(std::move(task)); }

    template <class Action>
    void OnPage(Action action)
    {
        Run([slot = m_Slot, action] {
            if (*slot != nullptr)
                action(**slot);
        });
    }

    std::shared_ptr<Shared> m_Shared;
    std::shared_ptr<Page*> m_Slot;
};
}  // namespace

std::unique_ptr<IWebPage> CreateWPEWebPage(const WebPageOptions& options)
{
    return std::make_unique<WPEWebPage>(options);
}

void InstallWPEWebPages() { SetWebPageFactory(&CreateWPEWebPage); }

std::vector<int> RunningWebProcesses()
{
    std::vector<int> found;
    const std::string self = std::to_string(getpid());
    DIR* folder = opendir("/proc");
    if (folder == nullptr)
        return found;
    while (dirent* entry = readdir(folder))
    {
        const char* name = entry->d_name;
        if (name[0] < '0' || name[0] > '9')
            continue;
        std::ifstream status(std::string("/proc/") + name + "/status");
        std::string line, command, parent;
        while (std::getline(status, line))
        {
            if (line.rfind("Name:", 0) == 0)
                command = line.substr(line.find_first_not_of(" \t", 5));
            else if (line.rfind("PPid:", 0) == 0)
                parent = line.substr(line.find_first_not_of(" \t", 5));
        }
        if (parent == self && command.rfind("WPEWebProcess", 0) == 0)
            found.push_back(std::atoi(name));
    }
    closedir(folder);
    return found;
}
