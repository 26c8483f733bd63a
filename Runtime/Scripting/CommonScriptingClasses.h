// The common script classes: the script classes and methods that native
// code uses by name, looked up once when the script manager wakes. A
// missing entry stays null.
#pragma once

#include "Runtime/Scripting/ScriptingHandles.h"

// How an entry is looked up: a required class logs when missing, an
// optional one is silent; engine classes are looked up in the engine
// assembly through GetBuiltinScriptingClass; required methods log when
// missing, optional ones are silent.
enum CommonScriptingLookup
{
    // Looked up by assembly, namespace and name. With core false, camera is sought as Camera in
    // namespace VexelEngine of VexelEngine.dll, and a failure logs "Unable to find type
    // [VexelEngine.dll]VexelEngine.Camera". With core true, enumClass is sought as System.Enum in
    // vx::kCoreLibraryName instead. Required means reported, not guaranteed: after the message the
    // field is null and the fill goes on to the next entry, so a filled table can still hold null
    // for such a class. The flag and the namespace have to agree, because the wrong assembly makes
    // an existing class look missing.
    kCommonRequiredClass,
    // Takes the same path as a required class, through the same assembly choice and the same
    // GetScriptingClass call, and differs in the test that follows: a null result is returned
    // without a message. Moving an entry between the two values therefore changes what is logged
    // and not what is found. Code that reads such a field, for example terrain, webCamDevice or
    // raycastHit2D, has to test it for null first, since nothing at start-up will have told that
    // the class is absent. Use it where a missing class is a normal state.
    kCommonOptionalClass,
    // Goes to GetBuiltinScriptingClass with false as its second argument and returns that result
    // directly. The core flag and the namespace of the entry are ignored on this path: for
    // hideInInspector the call receives "HideInInspector" alone, and the "VexelEngine" written
    // beside it has no effect on the search. Editing the namespace of such an entry thus changes
    // nothing, and a core library class should not be given this value. The missing-type message
    // of LookUpClass is not reached either, so any report of a missing class is left to the called
    // function.
    kCommonEngineClass,
    // The same call with true as its second argument, which marks the class as one that may be
    // absent. formerlySerializedAsAttribute is the entry that uses it, and its lookup becomes
    // GetBuiltinScriptingClass("FormerlySerializedAsAttribute", true). As with the other engine
    // value, the name is the one column of the entry that steers the search. Keep this value apart
    // from kCommonOptionalClass: both tolerate a missing class, but that one searches by assembly
    // and namespace, so swapping them changes where the class is looked for and not just how its
    // absence is treated.
    kCommonOptionalEngineClass,
    // For METHOD entries. The class is looked up again by its name and not taken from a CLASS
    // field, so a method may stand before its class in the list, or have no class entry at all, as
    // with Font, GUIUtility and IDisposable. There is no column for the parameters, so an
    // overloaded name cannot be told apart here. The two macros do not check the kind of value
    // they are given: LookUpMethod logs for this value alone, so a METHOD entry marked
    // kCommonRequiredClass would compile and then stay silent when the method is missing.
    kCommonRequiredMethod,
    // Used by the callbacks of ADBannerView and ADInterstitialAd, whose classes are optional as
    // well. The two choices belong together: when the class is absent the method lookup ends null
    // too, and a required method would then log an error for a class that is allowed to be
    // missing. Traced for adBannerView_FireBannerWasLoaded without its class: klass is null,
    // FindMethod is not called, the method is null, the test for the required value fails, and the
    // null method is stored without a message. Callers check the method with IsNull before they
    // invoke it.
    kCommonOptionalMethod,
};

// Entries in declaration order. CLASS(field, lookup, core, namespace, name);
// METHOD(field, lookup, core, namespace, class, method). `core` marks
// classes of the runtime's core library.
#define VX_COMMON_SCRIPTING_CLASSES(CLASS, METHOD)                                                            \
    CLASS(monoBehaviour, kCommonRequiredClass, false, "VexelEngine", "MonoBehaviour")                           \
    CLASS(component, kCommonRequiredClass, false, "VexelEngine", "Component")                                   \
    CLASS(scriptableObject, kCommonRequiredClass, false, "VexelEngine", "ScriptableObject")                     \
    CLASS(vector2, kCommonRequiredClass, false, "VexelEngine", "Vector2")                                       \
    CLASS(vector3, kCommonRequiredClass, false, "VexelEngine", "Vector3")                                       \
    CLASS(vector4, kCommonRequiredClass, false, "VexelEngine", "Vector4")                                       \
    CLASS(rect, kCommonRequiredClass, false, "VexelEngine", "Rect")                                             \
    CLASS(rectOffset, kCommonRequiredClass, false, "VexelEngine", "RectOffset")                                 \
    CLASS(quaternion, kCommonRequiredClass, false, "VexelEngine", "Quaternion")                                 \
    CLASS(matrix4x4, kCommonRequiredClass, false, "VexelEngine", "Matrix4x4")                                   \
    CLASS(bounds, kCommonRequiredClass, false, "VexelEngine", "Bounds")                                         \
    CLASS(resolution, kCommonRequiredClass, false, "VexelEngine", "Resolution")                                 \
    CLASS(particle, kCommonRequiredClass, false, "VexelEngine", "Particle")                                     \
    CLASS(color, kCommonRequiredClass, false, "VexelEngine", "Color")                                           \
    CLASS(color32, kCommonRequiredClass, false, "VexelEngine", "Color32")                                       \
    CLASS(raycastHit, kCommonOptionalClass, false, "VexelEngine", "RaycastHit")                                 \
    CLASS(raycastHit2D, kCommonOptionalClass, false, "VexelEngine", "RaycastHit2D")                             \
    CLASS(animationState, kCommonOptionalClass, false, "VexelEngine", "AnimationState")                         \
    CLASS(collider, kCommonOptionalClass, false, "VexelEngine", "Collider")                                     \
    CLASS(camera, kCommonRequiredClass, false, "VexelEngine", "Camera")                                         \
    CLASS(renderTexture, kCommonRequiredClass, false, "VexelEngine", "RenderTexture")                           \
    CLASS(layerMask, kCommonRequiredClass, false, "VexelEngine", "LayerMask")                                   \
    CLASS(serializeField, kCommonRequiredClass, false, "VexelEngine", "SerializeField")                         \
    CLASS(enumClass, kCommonRequiredClass, true, "System", "Enum")                                              \
    CLASS(iEnumerator, kCommonRequiredClass, true, "System.Collections", "IEnumerator")                         \
    CLASS(systemObject, kCommonRequiredClass, true, "System", "Object")                                         \
    CLASS(intPtr, kCommonRequiredClass, true, "System", "IntPtr")                                               \
    CLASS(uInt16, kCommonRequiredClass, true, "System", "UInt16")                                               \
    CLASS(uInt32, kCommonRequiredClass, true, "System", "UInt32")                                               \
    CLASS(int16, kCommonRequiredClass, true, "System", "Int16")                                                 \
    CLASS(boolean, kCommonRequiredClass, true, "System", "Boolean")                                             \
    CLASS(multicastDelegate, kCommonRequiredClass, true, "System", "MulticastDelegate")                         \
    CLASS(byteClass, kCommonRequiredClass, true, "System", "Byte")                                              \
    CLASS(int32, kCommonRequiredClass, true, "System", "Int32")                                                 \
    CLASS(int64, kCommonRequiredClass, true, "System", "Int64")                                                 \
    CLASS(systemString, kCommonRequiredClass, true, "System", "String")                                         \
    CLASS(floatSingle, kCommonRequiredClass, true, "System", "Single")                                          \
    CLASS(floatDouble, kCommonRequiredClass, true, "System", "Double")                                          \
    CLASS(waitForSeconds, kCommonRequiredClass, false, "VexelEngine", "WaitForSeconds")                         \
    CLASS(waitForFixedUpdate, kCommonRequiredClass, false, "VexelEngine", "WaitForFixedUpdate")                 \
    CLASS(waitForEndOfFrame, kCommonRequiredClass, false, "VexelEngine", "WaitForEndOfFrame")                   \
    CLASS(characterInfo, kCommonRequiredClass, false, "VexelEngine", "CharacterInfo")                           \
    METHOD(font_InvokeTextureRebuilt_Internal, kCommonRequiredMethod, false, "VexelEngine", "Font",             \
           "InvokeTextureRebuilt_Internal")                                                                     \
    CLASS(assetBundleCreateRequest, kCommonRequiredClass, false, "VexelEngine", "AssetBundleCreateRequest")     \
    CLASS(www, kCommonOptionalClass, false, "VexelEngine", "WWW")                                               \
    CLASS(mesh, kCommonOptionalClass, false, "VexelEngine", "Mesh")                                             \
    CLASS(coroutine, kCommonRequiredClass, false, "VexelEngine", "Coroutine")                                   \
    CLASS(collision, kCommonOptionalClass, false, "VexelEngine", "Collision")                                   \
    CLASS(contactPoint, kCommonOptionalClass, false, "VexelEngine", "ContactPoint")                             \
    CLASS(controllerColliderHit, kCommonOptionalClass, false, "VexelEngine", "ControllerColliderHit")           \
    CLASS(collision2D, kCommonOptionalClass, false, "VexelEngine", "Collision2D")                               \
    CLASS(contactPoint2D, kCommonOptionalClass, false, "VexelEngine", "ContactPoint2D")                         \
    CLASS(event, kCommonRequiredClass, false, "VexelEngine", "Event")                                           \
    CLASS(engineObject, kCommonRequiredClass, false, "VexelEngine", "Object")                                   \
    CLASS(hideInInspector, kCommonEngineClass, false, "VexelEngine", "HideInInspector")                         \
    CLASS(formerlySerializedAsAttribute, kCommonOptionalEngineClass, false, "VexelEngine",                      \
          "FormerlySerializedAsAttribute")                                                                      \
    CLASS(serializePrivateVariables, kCommonEngineClass, false, "VexelEngine", "SerializePrivateVariables")     \
    CLASS(iSerializationCallbackReceiver, kCommonRequiredClass, false, "VexelEngine",                           \
          "ISerializationCallbackReceiver")                                                                     \
    METHOD(serializationCallbackReceiver_OnBeforeSerialize, kCommonRequiredMethod, false, "VexelEngine",        \
           "ISerializationCallbackReceiver", "OnBeforeSerialize")                                               \
    METHOD(serializationCallbackReceiver_OnAfterDeserialize, kCommonRequiredMethod, false, "VexelEngine",       \
           "ISerializationCallbackReceiver", "OnAfterDeserialize")                                              \
    CLASS(rpc, kCommonOptionalClass, false, "VexelEngine", "RPC")                                               \
    CLASS(hostData, kCommonOptionalClass, false, "VexelEngine", "HostData")                                     \
    CLASS(bitStream, kCommonOptionalClass, false, "VexelEngine", "BitStream")                                   \
    CLASS(networkPlayer, kCommonOptionalClass, false, "VexelEngine", "NetworkPlayer")                           \
    CLASS(networkViewID, kCommonOptionalClass, false, "VexelEngine", "NetworkViewID")                           \
    CLASS(networkMessageInfo, kCommonOptionalClass, false, "VexelEngine", "NetworkMessageInfo")                 \
    CLASS(guiStyle, kCommonRequiredClass, false, "VexelEngine", "GUIStyle")                                     \
    CLASS(textGenerator, kCommonRequiredClass, false, "VexelEngine", "TextGenerator")                           \
    CLASS(animationCurve, kCommonRequiredClass, false, "VexelEngine", "AnimationCurve")                         \
    CLASS(keyframe, kCommonRequiredClass, false, "VexelEngine", "Keyframe")                                     \
    CLASS(boneWeight, kCommonRequiredClass, false, "VexelEngine", "BoneWeight")                                 \
    METHOD(setupCoroutine_InvokeMember, kCommonRequiredMethod, false, "VexelEngine", "SetupCoroutine",          \
           "InvokeMember")                                                                                      \
    METHOD(setupCoroutine_InvokeStatic, kCommonRequiredMethod, false, "VexelEngine", "SetupCoroutine",          \
           "InvokeStatic")                                                                                      \
    METHOD(attributeHelperEngine_CheckIsEditorScript, kCommonRequiredMethod, false, "VexelEngine",              \
           "AttributeHelperEngine", "CheckIsEditorScript")                                                      \
    METHOD(stackTraceUtility_ExtractStackTrace, kCommonRequiredMethod, false, "VexelEngine",                    \
           "StackTraceUtility", "ExtractStackTrace")                                                             \
    METHOD(stackTraceUtility_ExtractStringFromExceptionInternal, kCommonRequiredMethod, false, "VexelEngine",   \
           "StackTraceUtility", "ExtractStringFromExceptionInternal")                                           \
    METHOD(stackTraceUtility_PostprocessStacktrace, kCommonRequiredMethod, false, "VexelEngine",                \
           "StackTraceUtility", "PostprocessStacktrace")                                                        \
    METHOD(iEnumerator_MoveNext, kCommonRequiredMethod, true, "System.Collections", "IEnumerator", "MoveNext")   \
    METHOD(application_CallLogCallback, kCommonRequiredMethod, false, "VexelEngine", "Application",             \
           "CallLogCallback")                                                                                   \
    METHOD(iEnumerator_get_Current, kCommonRequiredMethod, true, "System.Collections", "IEnumerator",           \
           "get_Current")                                                                                       \
    METHOD(iDisposable_Dispose, kCommonRequiredMethod, true, "System", "IDisposable", "Dispose")                \
    METHOD(attributeHelperEngine_GetRequiredComponents, kCommonRequiredMethod, false, "VexelEngine",            \
           "AttributeHelperEngine", "GetRequiredComponents")                                                    \
    METHOD(attributeHelperEngine_GetParentTypeDisallowingMultipleInclusion, kCommonRequiredMethod, false,       \
           "VexelEngine", "AttributeHelperEngine", "GetParentTypeDisallowingMultipleInclusion")                 \
    METHOD(guiUtility_BeginGUI, kCommonRequiredMethod, false, "VexelEngine", "GUIUtility", "BeginGUI")          \
    METHOD(guiUtility_EndGUI, kCommonRequiredMethod, false, "VexelEngine", "GUIUtility", "EndGUI")              \
    METHOD(gui_CallWindowDelegate, kCommonRequiredMethod, false, "VexelEngine", "GUI", "CallWindowDelegate")    \
    CLASS(terrain, kCommonOptionalClass, false, "VexelEngine", "Terrain")                                       \
    CLASS(detailPrototype, kCommonOptionalClass, false, "VexelEngine", "DetailPrototype")                       \
    CLASS(treePrototype, kCommonOptionalClass, false, "VexelEngine", "TreePrototype")                           \
    CLASS(treeInstance, kCommonOptionalClass, false, "VexelEngine", "TreeInstance")                             \
    CLASS(splatPrototype, kCommonOptionalClass, false, "VexelEngine", "SplatPrototype")                         \
    CLASS(animationEvent, kCommonRequiredClass, false, "VexelEngine", "AnimationEvent")                         \
    CLASS(assetBundleRequest, kCommonRequiredClass, false, "VexelEngine", "AssetBundleRequest")                 \
    CLASS(resourceRequest, kCommonRequiredClass, false, "VexelEngine", "ResourceRequest")                       \
    CLASS(asyncOperation, kCommonRequiredClass, false, "VexelEngine", "AsyncOperation")                         \
    CLASS(cacheIndex, kCommonRequiredClass, false, "VexelEngine", "CacheIndex")                                 \
    CLASS(cachedFile, kCommonOptionalClass, false, "VexelEngine", "CachedFile")                                 \
    CLASS(guiEvent, kCommonRequiredClass, false, "VexelEngine", "Event")                                        \
    CLASS(imageEffectOpaque, kCommonOptionalClass, false, "VexelEngine", "ImageEffectOpaque")                   \
    CLASS(imageEffectTransformsToLDR, kCommonOptionalClass, false, "VexelEngine", "ImageEffectTransformsToLDR") \
    METHOD(event_Internal_MakeMasterEventCurrent, kCommonRequiredMethod, false, "VexelEngine", "Event",         \
           "Internal_MakeMasterEventCurrent")                                                                   \
    METHOD(sendMouseEvents_DoSendMouseEvents, kCommonRequiredMethod, false, "VexelEngine", "SendMouseEvents",   \
           "DoSendMouseEvents")                                                                                 \
    METHOD(stackTraceUtility_SetProjectFolder, kCommonRequiredMethod, false, "VexelEngine",                     \
           "StackTraceUtility", "SetProjectFolder")                                                             \
    CLASS(gradient, kCommonRequiredClass, false, "VexelEngine", "Gradient")                                     \
    CLASS(gradientColorKey, kCommonRequiredClass, false, "VexelEngine", "GradientColorKey")                     \
    CLASS(gradientAlphaKey, kCommonRequiredClass, false, "VexelEngine", "GradientAlphaKey")                     \
    CLASS(proceduralPropertyDescription, kCommonOptionalClass, false, "VexelEngine",                            \
          "ProceduralPropertyDescription")                                                                      \
    CLASS(animatorStateInfo, kCommonRequiredClass, false, "VexelEngine", "AnimatorStateInfo")                   \
    CLASS(animatorTransitionInfo, kCommonRequiredClass, false, "VexelEngine", "AnimatorTransitionInfo")         \
    CLASS(animationInfo, kCommonRequiredClass, false, "VexelEngine", "AnimationInfo")                           \
    /* the rank-1 array class of System.Single: filled from floatSingle */                                     \
    CLASS(skeletonBone, kCommonRequiredClass, false, "VexelEngine", "SkeletonBone")                             \
    CLASS(humanBone, kCommonRequiredClass, false, "VexelEngine", "HumanBone")                                   \
    CLASS(uiVertex, kCommonRequiredClass, false, "VexelEngine", "UIVertex")                                     \
    CLASS(uiCharInfo, kCommonRequiredClass, false, "VexelEngine", "UICharInfo")                                 \
    CLASS(uiLineInfo, kCommonRequiredClass, false, "VexelEngine", "UILineInfo")                                 \
    CLASS(gameCenterPlatform, kCommonRequiredClass, false, "VexelEngine.SocialPlatforms.GameCenter",            \
          "GameCenterPlatform")                                                                                 \
    CLASS(gcScoreData, kCommonRequiredClass, false, "VexelEngine.SocialPlatforms.GameCenter", "GcScoreData")    \
    CLASS(gcAchievementData, kCommonRequiredClass, false, "VexelEngine.SocialPlatforms.GameCenter",             \
          "GcAchievementData")                                                                                  \
    CLASS(gcAchievementDescriptionData, kCommonRequiredClass, false, "VexelEngine.SocialPlatforms.GameCenter",  \
          "GcAchievementDescriptionData")                                                                       \
    CLASS(gcUserProfileData, kCommonRequiredClass, false, "VexelEngine.SocialPlatforms.GameCenter",             \
          "GcUserProfileData")                                                                                  \
    CLASS(webCamDevice, kCommonOptionalClass, false, "VexelEngine", "WebCamDevice")                             \
    CLASS(display, kCommonRequiredClass, false, "VexelEngine", "Display")                                       \
    METHOD(display_RecreateDisplayList, kCommonRequiredMethod, false, "VexelEngine", "Display",                 \
           "RecreateDisplayList")                                                                               \
    METHOD(display_FireDisplaysUpdated, kCommonRequiredMethod, false, "VexelEngine", "Display",                 \
           "FireDisplaysUpdated")                                                                               \
    CLASS(adBannerView, kCommonOptionalClass, false, "VexelEngine", "ADBannerView")                             \
    CLASS(adInterstitialAd, kCommonOptionalClass, false, "VexelEngine", "ADInterstitialAd")                     \
    METHOD(adBannerView_FireBannerWasClicked, kCommonOptionalMethod, false, "VexelEngine", "ADBannerView",      \
           "FireBannerWasClicked")                                                                              \
    METHOD(adBannerView_FireBannerWasLoaded, kCommonOptionalMethod, false, "VexelEngine", "ADBannerView",       \
           "FireBannerWasLoaded")                                                                               \
    METHOD(adInterstitialAd_FireInterstitialWasLoaded, kCommonOptionalMethod, false, "VexelEngine",             \
           "ADInterstitialAd", "FireInterstitialWasLoaded")                                                     \
    CLASS(localNotification, kCommonOptionalClass, false, "VexelEngine", "LocalNotification")                   \
    CLASS(remoteNotification, kCommonOptionalClass, false, "VexelEngine", "RemoteNotification")

// One list drives both this declaration and the fill, so adding an entry there creates the field
// and its lookup together. CLASS(camera, ...) becomes a null ScriptingClassPtr named camera here
// and an assignment to table.camera in FillCommonScriptingClasses. Class and method fields share
// this one scope, so each field name must be unique across both kinds. The script class may
// repeat: event and guiEvent both name VexelEngine.Event and are looked up separately. Field order
// follows list order, so inserting or moving an entry shifts the members behind it, and all code
// that includes this header must be rebuilt together.
struct CommonScriptingClasses
{
// Only the field name is used, and the other four parameters are there because the list passes
// five arguments to each CLASS entry. The semicolon belongs in the macro, since the list puts no
// separator between its entries. The null start value lets a table that has not been filled yet be
// read as having no classes. The field name must be a legal C++ identifier, so a script type whose
// name is a keyword in C++ needs another spelling: System.Enum is held in enumClass, while the
// string in the entry keeps the script's own name.
#define VX_COMMON_CLASS_FIELD(field, lookup, core, nameSpace, name) ScriptingClassPtr field = nullptr;
// Takes six arguments, one more than a class entry, because the class and the method are named
// separately; an entry written with the wrong number does not compile. There is no initialiser
// here, so the state before the fill is whatever the default constructor of ScriptingMethodPtr
// gives. After the fill, a missing method is the handle made from nullptr in LookUpMethod, which
// IsNull recognises. The fields join class and method in their names, as in
// display_RecreateDisplayList, which keeps them clear of class fields such as display.
#define VX_COMMON_METHOD_FIELD(field, lookup, core, nameSpace, klass, method) ScriptingMethodPtr field;
    // The whole list expands on this one line, so a compile error in a field declaration is
    // usually reported here, whichever entry caused it. Lines ending in a backslash are joined
    // before comments are removed, so a note inside the list has to be a block comment: one begun
    // with two slashes would swallow every entry after it. Each line of the list but the last
    // needs its backslash. The two helper macros are undefined right after use, while the list
    // macro stays defined because the fill expands it again with macros of its own.
    VX_COMMON_SCRIPTING_CLASSES(VX_COMMON_CLASS_FIELD, VX_COMMON_METHOD_FIELD)
#undef VX_COMMON_CLASS_FIELD
#undef VX_COMMON_METHOD_FIELD

    // The rank-1 array class of System.Single (null when Single is missing).
    ScriptingClassPtr floatSingleArray = nullptr;
};

// Looks every entry up in order; a missing entry is logged as its lookup
// says, stays null and does not stop the others. Needs the script manager.
void FillCommonScriptingClasses(CommonScriptingClasses& table);
