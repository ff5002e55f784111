#pragma once
// The WebView2 interfaces this backend declares (com_interfaces.hpp), each
// with its IID and the number of methods in its vtable (IUnknown's three
// included), as the runtime's published interface definitions give them,
// and the interface's last method, by which the declarations' vtables are
// measured against the count (tests/windows/webview2_interfaces_test.cpp).
// This table is the one statement of each IID: iid_of<I>() reads it.
//
//   X(interface, IID, methods, last method)
#define IXEL_WEBVIEW2_INTERFACES(X)                                                                                \
    X(ICoreWebView2Environment, "b96d755e-0319-4e92-a296-23436f46a1fc", 8, remove_NewBrowserVersionAvailable)      \
    X(ICoreWebView2Environment2, "41f3632b-5ef4-404f-ad82-2d606c5a9a21", 9, CreateWebResourceRequest)              \
    X(ICoreWebView2Environment3, "80a22ae3-be7c-4ce2-afe1-5a50056cdeeb", 11, CreateCoreWebView2PointerInfo)        \
    X(ICoreWebView2CreateCoreWebView2CompositionControllerCompletedHandler, "02fab84b-1428-4fb7-ad45-1b2e64736184", \
      4, Invoke)                                                                                                   \
    X(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, "4e8a3389-c9d8-4bd2-b6b5-124fee6cc14d", 4,       \
      Invoke)                                                                                                      \
    X(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, "6c4819f3-c9b7-4260-8127-c9f5bde7f68c", 4,        \
      Invoke)                                                                                                      \
    X(ICoreWebView2EnvironmentOptions, "2fde08a8-1e9a-4766-8c05-95a9ceb9d1c5", 11,                                 \
      put_AllowSingleSignOnUsingOSPrimaryAccount)                                                                  \
    X(ICoreWebView2EnvironmentOptions4, "ac52d13f-0d38-475a-9dca-876580d6793e", 5, SetCustomSchemeRegistrations)   \
    X(ICoreWebView2CustomSchemeRegistration, "d60ac92c-37a6-4b26-a39e-95cfe59047bb", 10, put_HasAuthorityComponent) \
    X(ICoreWebView2Controller, "4d00c0d1-9434-4eb6-8078-8697a560334f", 26, get_CoreWebView2)                       \
    X(ICoreWebView2Controller2, "c979903e-d4ca-4228-92eb-47ee3fa96eab", 28, put_DefaultBackgroundColor)            \
    X(ICoreWebView2CompositionController, "3df9b733-b9ae-4a15-86b4-eb9ee9826469", 11, remove_CursorChanged)       \
    X(ICoreWebView2CursorChangedEventHandler, "9da43ccc-26e1-4dad-b56c-d8961c94c571", 4, Invoke)                   \
    X(ICoreWebView2, "76eceacb-0462-4d94-ac83-423a6793775e", 61, remove_WindowCloseRequested)                      \
    X(ICoreWebView2_2, "9e8f0cf8-e670-4b5e-b2bc-73e061e3184c", 68, get_Environment)                                \
    X(ICoreWebView2_3, "a0d6df20-3b92-416d-aa0c-437a9c727857", 73, ClearVirtualHostNameToFolderMapping)            \
    X(ICoreWebView2_4, "20d02d59-6df2-42dc-bd06-f98a694b1302", 77, remove_DownloadStarting)                        \
    X(ICoreWebView2Settings, "e562e4f0-d7fa-43ac-8d71-c05150499f00", 21, put_IsBuiltInErrorPageEnabled)            \
    X(ICoreWebView2WebMessageReceivedEventArgs, "0f99a40c-e962-4207-9e92-e3d542eff849", 6, TryGetWebMessageAsString) \
    X(ICoreWebView2WebMessageReceivedEventHandler, "57213f19-00e6-49fa-8e07-898ea01ecbd2", 4, Invoke)              \
    X(ICoreWebView2WebResourceRequestedEventArgs, "453e667f-12c7-49d4-be6d-ddbe7956f57a", 8, get_ResourceContext)  \
    X(ICoreWebView2WebResourceRequestedEventHandler, "ab00b74c-15f1-4646-80e8-e76341d25d71", 4, Invoke)            \
    X(ICoreWebView2WebResourceRequest, "97055cd4-512c-4264-8b5f-e3f446cea6a5", 10, get_Headers)                    \
    X(ICoreWebView2WebResourceResponse, "aafcc94f-fa27-48fd-97df-830ef75aaec9", 10, put_ReasonPhrase)              \
    X(ICoreWebView2HttpRequestHeaders, "e86cac0e-5523-465c-b536-8fb9fc8c8c60", 9, GetIterator)                     \
    X(ICoreWebView2HttpResponseHeaders, "03c5ff5a-9b45-4a88-881c-89a9f328619c", 8, GetIterator)                    \
    X(ICoreWebView2Deferral, "c10e7f7b-b585-46f0-a623-8befbf3e4ee0", 4, Complete)                                  \
    X(ICoreWebView2PermissionRequestedEventArgs, "973ae2ef-ff18-4894-8fb2-3c758f046810", 9, GetDeferral)           \
    X(ICoreWebView2PermissionRequestedEventHandler, "15e1c6a3-c72a-4df3-91d7-d097fbec6bfd", 4, Invoke)             \
    X(ICoreWebView2NewWindowRequestedEventArgs, "34acb11c-fc37-4418-9132-f9c21d1eafb9", 11, get_WindowFeatures)    \
    X(ICoreWebView2NewWindowRequestedEventHandler, "d4c185fe-c81c-4989-97af-2d3fa7ab5651", 4, Invoke)              \
    X(ICoreWebView2DownloadOperation, "3d6b6cf2-afe1-44c7-a995-c65117714336", 22, get_CanResume)                  \
    X(ICoreWebView2DownloadStartingEventArgs, "e99bbe21-43e9-4544-a732-282764eafa60", 11, GetDeferral)             \
    X(ICoreWebView2DownloadStartingEventHandler, "efedc989-c396-41ca-83f7-07f845a55724", 4, Invoke)                \
    X(ICoreWebView2NavigationStartingEventArgs, "5b495469-e119-438a-9b18-7604f25f2e49", 10, get_NavigationId)      \
    X(ICoreWebView2NavigationStartingEventHandler, "9adbe429-f36d-432b-9ddc-f8881fbd76e3", 4, Invoke)              \
    X(ICoreWebView2ContentLoadingEventArgs, "0c8a1275-9b6b-4901-87ad-70df25bafa6e", 5, get_NavigationId)           \
    X(ICoreWebView2ContentLoadingEventHandler, "364471e7-f2be-4910-bdba-d72077d51c4b", 4, Invoke)                  \
    X(ICoreWebView2NavigationCompletedEventArgs, "30d68b7d-20d9-4752-a9ca-ec8448fbb5c1", 6, get_NavigationId)      \
    X(ICoreWebView2NavigationCompletedEventHandler, "d33a35bf-1c49-4f98-93ab-006e0533fe1c", 4, Invoke)
