/*
 * Shows an HTML text in a browser control laid over an existing dialog control. open_browser_view
 * makes a hidden child window of the control's parent in the control's place, embeds the
 * "Shell.Explorer" object there through a ContainerSite, navigates to about:blank and loads the
 * text into the blank document from a memory stream. The window procedure finds its BrowserView
 * through the window's user data, refits the object on WM_SIZE and tears it down on WM_DESTROY.
 * OLE must be initialized on the thread (initialize_ole) before a view opens, and
 * close_browser_view frees a view whether it is complete or half built.
 */
#include "platform/browser_view.h"
#include "platform/win32/com_ids.h"

#include <windows.h>
#include <exdisp.h>
#include <ocidl.h>
#include <ole2.h>

#include <cstring>
#include <initializer_list>

#include "platform/win32/container_site.h"

namespace platform {

// Allocated zeroed, so each member is null until set; destroy_browser and close_browser_view skip
// whatever is still null.
struct BrowserView {
  HWND window;
  ContainerSite* site;
  IWebBrowser2* web_browser;
};

namespace {
constexpr char kViewClassName[] = "JaxHtmlClassName";
constexpr UINT kViewClassStyle = CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS;
constexpr DWORD kDocumentWaitMs = 10000;
constexpr DWORD kMessageWaitMs = 10;

// The interface with a reference of its own, which the caller releases; null for a null object or
// for one that lacks the interface.
template <typename Interface>
Interface* query(IUnknown* object, REFIID iid) {
  void* out = nullptr;
  if (!object || FAILED(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<Interface*>(out);
}

// The site's position becomes both the object's place and its clip rectangle, so the object fills
// the view's client area.
void set_object_rects(ContainerSite* site) {
  if (auto* in_place = query<IOleInPlaceObject>(site->object, com_ids::kOleInPlaceObject)) {
    in_place->SetObjectRects(&site->position, &site->position);
    in_place->Release();
  }
}

// Releases in order the browser interface, the OLE object (closed unsaved and cut from its site),
// its in-place activation, then the site. Each pointer is cleared, so a second call does nothing.
void destroy_browser(BrowserView* view) {
  if (view->web_browser) view->web_browser->Release();
  view->web_browser = nullptr;
  ContainerSite* site = view->site;
  if (!site) return;
  if (auto* object = query<IOleObject>(site->object, com_ids::kOleObject)) {
    object->Close(OLECLOSE_NOSAVE);
    object->SetClientSite(nullptr);
    object->Release();
  }
  if (auto* in_place = query<IOleInPlaceObject>(site->object, com_ids::kOleInPlaceObject)) {
    in_place->UIDeactivate();
    in_place->InPlaceDeactivate();
    in_place->Release();
  }
  if (site->object) site->object->Release();
  // Cleared before the site's release, whose destructor would otherwise release the object a
  // second time.
  site->object = nullptr;
  site->Release();
  view->site = nullptr;
}

LRESULT CALLBACK view_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Null for messages that come before WM_NCCREATE stores the view passed as CreateWindowExA's
  // last argument.
  auto* view = reinterpret_cast<BrowserView*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrA(window, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lparam)->lpCreateParams));
      break;
    case WM_DESTROY:
      if (view) destroy_browser(view);
      break;
    case WM_SIZE:
      if (view && view->site) {
        // The low and high words of lparam are the new client width and height: 400 by 300 gives
        // the rectangle 0,0 to 400,300.
        view->site->position = RECT{0, 0, LOWORD(lparam), HIWORD(lparam)};
        set_object_rects(view->site);
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void register_view_class(HINSTANCE instance) {
  WNDCLASSEXA window_class{};
  window_class.cbSize = sizeof(window_class);
  window_class.style = kViewClassStyle;
  window_class.lpfnWndProc = view_window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  window_class.lpszClassName = kViewClassName;
  RegisterClassExA(&window_class);  // a second registration fails harmlessly
}

// The browser shows its documents through the system's HTML engine; where
// that is missing the browser control still comes up, but never gets a
// document, and the view would wait for one in vain.
bool html_engine_present() {
  IClassFactory* factory = nullptr;
  if (FAILED(CoGetClassObject(com_ids::kHtmlDocumentClass, CLSCTX_INPROC_SERVER, nullptr,
                              com_ids::kClassFactory, reinterpret_cast<void**>(&factory))))
    return false;
  factory->Release();
  return true;
}

// The browser control in the view's window, in-place active, offline.
bool embed_browser(BrowserView* view) {
  if (!html_engine_present()) return false;
  ContainerSite* site = ContainerSite::create(view->window);
  if (!site) return false;
  view->site = site;
  CLSID class_id;
  // The created object's IUnknown lands in site->object, a reference the site then owns.
  if (FAILED(CLSIDFromProgID(L"Shell.Explorer", &class_id)) ||
      FAILED(CoCreateInstance(class_id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              com_ids::kUnknown, reinterpret_cast<void**>(&site->object))))
    return false;
  auto* object = query<IOleObject>(site->object, com_ids::kOleObject);
  if (!object) return false;
  object->SetClientSite(site);
  if (auto* persist = query<IPersistStreamInit>(site->object, com_ids::kPersistStreamInit)) {
    persist->InitNew();
    persist->Release();
  }
  GetClientRect(view->window, &site->position);
  // In-place activation, showing and UI activation, in that order, each with the client rectangle
  // just read.
  for (const LONG verb : {OLEIVERB_INPLACEACTIVATE, OLEIVERB_SHOW, OLEIVERB_UIACTIVATE})
    object->DoVerb(verb, nullptr, site, 0, view->window, &site->position);
  object->Release();
  view->web_browser = query<IWebBrowser2>(site->object, com_ids::kWebBrowser2);
  if (!view->web_browser) return false;
  view->web_browser->put_Offline(VARIANT_TRUE);
  return true;
}

// The browser's document once it has one, waiting at most 10 s while the
// thread's window messages go on; null when none came.
IDispatch* wait_for_document(IWebBrowser2* web_browser) {
  const DWORD start = GetTickCount();
  for (;;) {
    IDispatch* document = nullptr;
    if (SUCCEEDED(web_browser->get_Document(&document)) && document) return document;
    // Unsigned subtraction keeps the elapsed time right across the tick counter's wrap.
    if (GetTickCount() - start > kDocumentWaitMs) return nullptr;
    MSG message;
    // Messages are dispatched here so that the thread's windows, the browser's among them, keep
    // running during the wait.
    if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    } else {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kMessageWaitMs, QS_ALLINPUT);
    }
  }
}

// A stream over a copy of the document; it frees its memory when released.
IStream* document_stream(const char* document) {
  const size_t length = std::strlen(document);
  // One byte more than the text, zeroed by GPTR, so the copy ends in a terminator.
  HGLOBAL memory = GlobalAlloc(GPTR, length + 1);
  if (!memory) return nullptr;
  std::memcpy(reinterpret_cast<void*>(memory), document, length);
  IStream* stream = nullptr;
  // With TRUE the stream frees the block on its last release; only when creation fails is the
  // block freed here.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return nullptr;
  }
  ULARGE_INTEGER size;
  size.QuadPart = length;
  // The stream's length is the text alone, without the terminator or any extra bytes the block was
  // given.
  stream->SetSize(size);
  return stream;
}

bool load_document(IWebBrowser2* web_browser, const char* document) {
  BSTR blank = SysAllocString(L"about:blank");
  if (!blank) return false;
  VARIANT none{};
  const HRESULT navigated = web_browser->Navigate(blank, &none, &none, &none, &none);
  SysFreeString(blank);
  if (FAILED(navigated)) return false;  // no document will come
  IStream* stream = document_stream(document);
  if (!stream) return false;
  bool loaded = false;
  // Navigating to about:blank gives the browser a document to load into; when none comes within 10
  // s, loaded stays false.
  if (IDispatch* html = wait_for_document(web_browser)) {
    if (auto* persist = query<IPersistStreamInit>(html, com_ids::kPersistStreamInit)) {
      // InitNew clears the blank page, then Load reads the text from the stream into it.
      loaded = SUCCEEDED(persist->InitNew()) && SUCCEEDED(persist->Load(stream));
      persist->Release();
    }
    html->Release();
  }
  stream->Release();
  return loaded;
}
}  // namespace

bool initialize_ole() { return SUCCEEDED(OleInitialize(nullptr)); }

void uninitialize_ole() { OleUninitialize(); }

BrowserView* open_browser_view(WindowHandle control_window, const char* document) {
  const HWND control = static_cast<HWND>(control_window);
  const HWND parent = GetParent(control);
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  register_view_class(instance);
  RECT place{};
  GetWindowRect(control, &place);
  // The control's screen rectangle, taken as its two corner points, becomes the parent's client
  // coordinates.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&place), 2);
  auto* view = static_cast<BrowserView*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(BrowserView)));
  if (!view) return nullptr;
  // One pixel in on each side: a control from x 10 to 210 gives a view at 11, 198 wide. It is
  // created without WS_VISIBLE, so nothing shows until the document has loaded.
  view->window = CreateWindowExA(0, kViewClassName, "", WS_CHILD, place.left + 1, place.top,
                                 place.right - place.left - 2, place.bottom - place.top, parent, nullptr,
                                 instance, view);
  // Any failure goes through close_browser_view, which handles a view built only in part.
  if (!view->window || !embed_browser(view) || !load_document(view->web_browser, document)) {
    close_browser_view(view);
    return nullptr;
  }
  ShowWindow(view->window, SW_SHOW);
  UpdateWindow(view->window);
  return view;
}

void close_browser_view(BrowserView* view) {
  if (!view) return;
  if (view->window) {
    DestroyWindow(view->window);  // WM_DESTROY tears the browser down
  } else {
    destroy_browser(view);
  }
  HeapFree(GetProcessHeap(), 0, view);
}

}  // namespace platform
