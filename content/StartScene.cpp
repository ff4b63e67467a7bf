// The start scene (build index 0): the start-up controller, the consent view with its four
// documents, and the loading screen.
#include <string>

#include "content/Content.h"
#include "content/UiKit.h"
#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "engine/ui/Widgets.h"
#include "game/platform/AndroidSdk.h"
#include "game/platform/DocumentPage.h"
#include "game/platform/StartSceneCtr.h"
#include "game/platform/YSZC_View.h"

namespace content {
namespace {

using engine::GameObject;

// ---- the documents ------------------------------------------------------------------------------

const char* const kConsentSummary =
    "欢迎来到《城市公交》！我们非常重视您的个人信息和隐私保护。在您开始游戏前，请务必仔细阅读并充分理解"
    "《用户协议》《隐私政策》《儿童个人信息保护规则》和《第三方信息共享清单》。\n"
    "游戏进度只保存在您的设备上；只有在您主动选择观看激励视频时，广告服务商才会收集展示广告所必需的设备信息。"
    "点击“同意并继续”即表示您已阅读并同意上述全部内容。";

const char* const kUserAgreementTitle = "《城市公交》用户协议";
// Adjacent literals join into one string, so a break between them adds nothing to the text; line
// ends come from \n alone, and \n\n leaves a blank line between sections. The other documents are
// written the same way.
const char* const kUserAgreement =
    "更新日期：2024年6月1日\n"
    "生效日期：2024年6月1日\n\n"
    "欢迎您使用《城市公交》（以下简称“本游戏”）。本协议是您与本游戏开发运营方（以下简称“我们”）之间关于使用本游戏的约定"
    "。"
    "请您在开始游戏前仔细阅读本协议，特别是其中免除或限制我们责任的条款。您点击“同意并继续”即表示您已阅读、理解并接受本"
    "协议的全部内容。\n\n"
    "一、服务内容\n"
    "1. 本游戏是一款单机公交驾驶模拟游戏。您可以经营自己的公交公司，驾驶公交车在北京、广州、上海的线路上接送乘客，"
    "并使用游戏中获得的金币和钻石购买车辆、涂装和道具。\n"
    "2. 游戏进度保存在您的设备上。卸载游戏或清除应用数据会删除全部进度，我们无法为您恢复。\n"
    "3. 为调整游戏数值（如线路数量、车辆价格、服务站价格）和发放兑换码奖励，本游戏会在联网时读取我们发布的配置文件。"
    "未联网时，游戏使用内置数值，不影响正常游玩。\n\n"
    "二、虚拟物品\n"
    "1. "
    "金币、钻石、道具、车辆和涂装均为游戏内虚拟物品，只能在本游戏中使用，不能兑换为法定货币、实物或其他服务，也不能在用"
    "户之间转让。\n"
    "2. 观看激励视频获得的奖励以视频完整播放为条件。视频未能加载、中途关闭或播放失败时，不发放奖励。\n"
    "3. 每个兑换码在同一设备上只能兑换一次，并须在有效期内使用。\n\n"
    "三、用户行为规范\n"
    "您承诺不会：\n"
    "1. 使用外挂、修改器或其他第三方工具修改游戏数据或干扰游戏运行；\n"
    "2. 对本游戏进行反向工程、反向编译或反汇编，或以其他方式获取本游戏的源代码；\n"
    "3. 将本游戏用于任何违反法律法规的用途。\n\n"
    "四、健康游戏\n"
    "请合理安排游戏时间。游戏中的驾驶操作仅为娱乐模拟，不能作为现实驾驶的参考。现实生活中请遵守交通法规，文明驾驶。\n\n"
    "五、知识产权\n"
    "本游戏的程序、画面、文字、音效及其他内容的知识产权归我们或相关权利人所有。未经书面许可，任何人不得复制、传播或用于"
    "商业用途。\n\n"
    "六、免责声明\n"
    "1. "
    "因设备故障、系统更新、网络中断等不可归责于我们的原因造成游戏数据丢失或服务中断的，我们不承担责任，但会尽力协助您减"
    "少损失。\n"
    "2. 第三方广告的内容由广告提供方负责，请您自行判断其真实性。\n\n"
    "七、协议的变更\n"
    "我们可能根据法律法规或游戏运营的需要修改本协议。修改后的协议将在游戏内公布，您继续使用本游戏即视为接受修改后的协议"
    "。\n\n"
    "八、其他\n"
    "本协议的订立、执行和解释均适用中华人民共和国法律。如您对本协议有任何疑问，可通过应用商店页面公布的联系方式与我们联"
    "系。";

const char* const kPrivacyPolicyTitle = "《城市公交》隐私政策";
// The section on collected device information points to the shared information list for details,
// so a change to what the advertising service collects has to be made in both texts.
const char* const kPrivacyPolicy =
    "更新日期：2024年6月1日\n"
    "生效日期：2024年6月1日\n\n"
    "我们深知个人信息对您的重要性，并会尽全力保护您的个人信息安全。本政策说明您使用本游戏时，我们如何收集、使用、存储和"
    "共享您的信息，"
    "以及您享有的权利。\n\n"
    "一、我们收集哪些信息\n"
    "1. "
    "游戏进度：金币、钻石、等级、车辆、涂装、道具、签到和抽奖记录，以及您填写的公司名称和玩家名称。这些信息只保存在您的"
    "设备上，"
    "不会上传到我们的服务器。\n"
    "2. "
    "游戏事件：为了解各条线路的难度和各项功能的使用情况，我们会记录开始线路、完成线路、购买车辆等游戏事件的名称和发生时"
    "间。"
    "事件不包含您的姓名、联系方式等身份信息。\n"
    "3. "
    "设备信息：为展示激励视频广告并统计广告效果，广告服务商可能收集设备型号、操作系统版本、设备标识符（如OAID）、网络类"
    "型和IP地址，"
    "详见《第三方信息共享清单》。\n\n"
    "二、我们如何使用信息\n"
    "1. 保存和恢复您的游戏进度；\n"
    "2. 在您主动选择观看激励视频时展示广告并发放奖励；\n"
    "3. 分析游戏事件，改进线路设计和游戏平衡；\n"
    "4. 读取远程配置文件，更新游戏数值和兑换码。读取配置文件时不会发送您的任何个人信息。\n\n"
    "三、权限说明\n"
    "1. 网络权限：用于读取远程配置和加载广告。\n"
    "2. 存储权限：用于缓存广告素材。\n"
    "3. 读取设备状态权限：用于广告服务商识别设备、防止作弊。\n"
    "您可以在系统设置中随时关闭上述权限。关闭后，广告和远程配置可能无法使用，但不影响离线游玩。每次启动时若权限未开启，"
    "我们会再次向您说明。\n\n"
    "四、信息的存储\n"
    "游戏进度存储在您的设备上，卸载游戏即被删除。游戏事件和广告相关信息存储在中华人民共和国境内，保存期限为实现上述目的"
    "所必需的最短时间。\n\n"
    "五、信息的共享\n"
    "除《第三方信息共享清单》所列的情形外，我们不会与任何公司、组织或个人共享您的个人信息，也不会出售您的个人信息。\n\n"
    "六、您的权利\n"
    "您可以在游戏中设置公司名称和玩家名称；可以通过清除应用数据或卸载游戏删除本地保存的全部游戏信息；可以在系统设置中撤"
    "回已授予的权限。"
    "如需查询、更正或删除由第三方收集的信息，您可以联系我们，我们将在十五个工作日内答复。\n\n"
    "七、未成年人保护\n"
    "我们非常重视未成年人的个人信息保护。若您是未满十四周岁的儿童，请在监护人的陪同下阅读《儿童个人信息保护规则》，"
    "并在取得监护人同意后使用本游戏。\n\n"
    "八、政策的更新\n"
    "本政策更新后，我们会在游戏启动时再次请您阅读。未经您明确同意，我们不会削减您依据本政策享有的权利。\n\n"
    "九、联系我们\n"
    "如您对本政策有任何疑问、意见或建议，可通过应用商店页面公布的联系方式与我们联系。";

const char* const kChildrenNoticeTitle = "《城市公交》儿童个人信息保护规则";
// Refers to the privacy policy and the shared information list instead of repeating them, so it
// depends on their wording. Its closing health advice is the same text as kHealthAdvice, kept as a
// separate copy: edit both together.
const char* const kChildrenNotice =
    "更新日期：2024年6月1日\n\n"
    "本规则适用于未满十四周岁的儿童。请监护人与儿童一起仔细阅读本规则，并在监护人同意后再开始游戏。\n\n"
    "一、致监护人\n"
    "1. "
    "本游戏不要求儿童提供真实姓名、手机号码、住址、照片等个人信息。游戏中的公司名称和玩家名称可以自由填写，请提醒孩子不"
    "要填写真实姓名。\n"
    "2. 本游戏没有聊天、好友或其他与别的用户交流的功能。\n"
    "3. 本游戏没有付费购买功能。激励视频广告只有在玩家主动点击后才会播放，请您留意孩子观看广告的时间和内容。\n\n"
    "二、我们收集的儿童信息\n"
    "我们收集的信息与《隐私政策》所述相同：保存在设备上的游戏进度，以及不含身份信息的游戏事件名称。"
    "广告服务商可能收集的设备信息见《第三方信息共享清单》。\n\n"
    "三、信息的使用和保护\n"
    "我们仅为保存游戏进度、发放奖励和改进游戏而使用上述信息，不会用于向儿童推送定向广告。我们采取合理的安全措施保护这些"
    "信息，"
    "防止信息泄露、损毁或丢失。\n\n"
    "四、监护人的权利\n"
    "监护人可以通过清除应用数据或卸载游戏删除孩子在本设备上的全部游戏信息，也可以联系我们查询、更正或删除相关信息，"
    "我们将在十五个工作日内答复。\n\n"
    "五、健康游戏忠告\n"
    "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。";

const char* const kSharedDataTitle = "《城市公交》第三方信息共享清单";
// Each service has the same four entries: purpose, information shared, when it is used and how it
// is shared. A new use of rewarded videos belongs in the first service's list of occasions.
const char* const kSharedData =
    "更新日期：2024年6月1日\n\n"
    "为实现本游戏的部分功能，我们接入了以下第三方服务。第三方服务商按其各自的隐私政策处理相关信息。\n\n"
    "1. 激励视频广告服务\n"
    "使用目的：在您主动选择观看视频时展示广告，并在视频播放完成后发放游戏奖励\n"
    "共享的信息：设备型号、操作系统版本、设备标识符（OAID、Android ID）、网络类型、IP地址、广告展示与点击记录\n"
    "使用场景：补充油量、体力或车况，领取双倍金币，每日礼包，签到翻倍，幸运转盘，解锁涂装，刷新线路\n"
    "共享方式：由广告服务的软件开发工具包（SDK）在设备上收集\n\n"
    "2. 游戏统计分析服务\n"
    "使用目的：统计线路开始与完成、车辆购买等游戏事件，用于改进游戏\n"
    "共享的信息：游戏事件名称、事件发生时间、设备型号、操作系统版本\n"
    "使用场景：游戏运行期间\n"
    "共享方式：由统计服务的软件开发工具包（SDK）在设备上收集\n\n"
    "3. 远程配置服务\n"
    "使用目的：读取游戏数值和兑换码配置\n"
    "共享的信息：IP地址（建立网络连接所必需）\n"
    "使用场景：游戏启动、进入主菜单、兑换礼包码时\n"
    "共享方式：游戏直接向配置服务器发起请求，不附带其他信息\n\n"
    "本游戏不向任何第三方共享您填写的公司名称、玩家名称和游戏进度。";

const char* const kLoadingText = "正在加载，请稍候…";
const char* const kHealthAdvice =
    "抵制不良游戏，拒绝盗版游戏。注意自我保护，谨防受骗上当。适度游戏益脑，沉迷游戏伤身。合理安排时间，享受健康生活。";

// ---- building blocks ------------------------------------------------------------------------------

const glm::vec4 kPaper{1.0f, 1.0f, 1.0f, 1.0f};
const glm::vec4 kInk{0.13f, 0.13f, 0.16f, 1.0f};
const glm::vec4 kLink{0.12f, 0.45f, 0.85f, 1.0f};
// Face colour of the buttons that move the player on: agreeing, and closing a document. kMuted is
// used for refusing and for the scrollbar.
const glm::vec4 kAccent{0.16f, 0.62f, 0.36f, 1.0f};
const glm::vec4 kMuted{0.82f, 0.83f, 0.86f, 1.0f};

using ui::node;

// Adds an Image to the object it is given, whereas text() and button() below create a child first.
// Callers therefore make the node themselves and pass it in.
engine::Image* image(GameObject* g, glm::vec4 colour, const std::string& sprite = {}) {
    auto* img = g->AddComponent<engine::Image>();
    img->color = colour;
    img->sprite = sprite;
    return img;
}

engine::Text* text(GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& content,
                   int fontSize, glm::vec4 colour, engine::TextAnchor anchor = engine::TextAnchor::UpperLeft) {
    GameObject* g = node(parent, name, rect);
    auto* t = g->AddComponent<engine::Text>();
    t->text = content;
    t->fontSize = fontSize;
    t->color = colour;
    t->alignment = anchor;
    return t;
}

// A button with its label as a child "Text", as the player sees it.
engine::Button* button(GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& label,
                       glm::vec4 face, glm::vec4 ink, int fontSize = 26) {
    // Leaves the click unconnected and returns the Button, so the caller decides who handles it: a
    // lambda, the start controller, or a field of the consent view.
    GameObject* g = node(parent, name, rect);
    image(g, face);
    auto* b = g->AddComponent<engine::Button>();
    text(g, "Text", {0, 0, rect.w, rect.h}, label, fontSize, ink, engine::TextAnchor::MiddleCenter);
    return b;
}

// A link-styled button: the document title in blue on the page.
engine::Button* link(GameObject* parent, const std::string& name, engine::UiRect rect, const std::string& label) {
    // The face has alpha 0, so just the blue caption shows, while the button still has an Image
    // and a rect as large as the one passed in.
    return button(parent, name, rect, label, glm::vec4(1, 1, 1, 0), kLink, 22);
}

// A document page over the consent view: title, scrolling body, and its own close button.
GameObject* documentPanel(GameObject* view, const std::string& name, const std::string& title,
                          const std::string& body) {
    // The rect is relative to the consent view, which is at 260, 90. The panel therefore starts at
    // 160, 30 on the canvas and ends at 1120, 670, centred and larger than the view on all sides.
    // Moving the view moves the documents with it.
    GameObject* panel = node(view, name, {-100, -60, 960, 640});
    image(panel, kPaper);
    text(panel, "Title", {0, 16, 960, 48}, title, 30, kInk, engine::TextAnchor::MiddleCenter);
    // Shares the top and height of the viewport, 80 and 470, and stands 12 to the right of its
    // edge at 900.
    GameObject* bar = node(panel, "Scrollbar", {912, 80, 12, 470});
    image(bar, kMuted);
    auto* scroll = bar->AddComponent<engine::Scrollbar>();
    scroll->vertical = true;
    scroll->value = 1.0f;  // the top of the document
    GameObject* viewport = node(panel, "Viewport", {40, 80, 860, 470});
    // The Text starts empty on purpose: the full document goes to the DocumentPage on the same
    // object, together with the line measures and the scrollbar it works with.
    engine::Text* content = text(viewport, "Content", {0, 0, 860, 470}, "", 20, kInk);
    auto* page = content->gameObject()->AddComponent<DocumentPage>();
    page->document = body;
    page->lineWidth = 41.0f;
    // 18 lines of 24 take 432 of the viewport's 470, so the last line is not cut off. These
    // measures go with the font size of 20 and the viewport's size; change them together.
    page->visibleLines = 18;
    page->lineHeight = 24.0f;
    page->scrollbar = scroll;
    engine::Button* close = button(panel, "btn_close", {380, 570, 200, 52}, "我知道了", kAccent, kPaper);
    // The listener outlives this function, so it captures the handle by value. It tests the handle
    // before use, because the panel may no longer exist when the click arrives.
    engine::Handle<GameObject> self(panel);
    close->onClick.AddListener([self] {
        // Closing hides the panel without destroying it, so the same object can be shown again.
        if (self) self->SetActive(false);
    });
    return panel;
}

// Builds the objects in order of need: the controller comes before the consent buttons that call
// it, and its two view fields are filled at the end, once both views exist.
void buildStartScene(engine::Scene& scene) {
    GameObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<engine::Camera>();
    // The same colour as the canvas background below, so an area the canvas does not cover looks
    // no different.
    camera->backgroundColor = {0.93f, 0.95f, 0.97f, 1.0f};

    GameObject* controllerObject = scene.CreateObject("StartSceneCtr");
    auto* controller = controllerObject->AddComponent<StartSceneCtr>();
    scene.CreateObject("AndroidSdk")->AddComponent<AndroidSdk>();

    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<engine::Canvas>();
    // The canvas takes the engine's reference size, while its children use 1280 and 720 as plain
    // numbers. If the reference size changes, the rects in this function have to follow.
    canvas->rect = {0, 0, engine::Canvas::kReferenceWidth, engine::Canvas::kReferenceHeight};
    image(node(canvas, "Background", {0, 0, 1280, 720}), {0.93f, 0.95f, 0.97f, 1.0f}, "start_background");

    // Loading screen.
    GameObject* loading = node(canvas, "LoadingView", {0, 0, 1280, 720});
    image(loading, {0.10f, 0.32f, 0.55f, 1.0f}, "loading_background");
    text(loading, "GameTitle", {0, 200, 1280, 100}, "城市公交", 72, kPaper, engine::TextAnchor::MiddleCenter);
    text(loading, "LoadingText", {0, 420, 1280, 40}, kLoadingText, 28, kPaper, engine::TextAnchor::MiddleCenter);
    // Centred across the bottom: 140 + 1000 + 140 = 1280, ending 20 above the lower edge.
    text(loading, "HealthAdvice", {140, 640, 1000, 60}, kHealthAdvice, 18, kPaper, engine::TextAnchor::MiddleCenter);

    // Consent view.
    GameObject* consent = node(canvas, "YSZC", {260, 90, 760, 540});
    // The consent view is centred, with 260 free on the left and right and 90 above and below. Its
    // object is named "YSZC", and so is the privacy policy panel added to it further down, so a
    // search by name could meet either; the code here passes pointers instead.
    image(consent, kPaper);
    text(consent, "Title", {0, 20, 760, 50}, "用户协议与隐私政策", 32, kInk, engine::TextAnchor::MiddleCenter);
    text(consent, "Summary", {50, 84, 660, 220}, kConsentSummary, 21, kInk);

    // The view component receives the links and the document panels through its fields. No link
    // gets a listener in this function, so a new document needs a link field and a panel field
    // there as well as the text here.
    auto* view = consent->AddComponent<YSZC_View>();
    // The first row of links runs from 50 to 710, which leaves the same margin of 50 on both sides
    // of the 760 wide view. The fourth link does not fit beside them and starts a second row at
    // 352.
    view->btn_yhxy = link(consent, "btn_yhxy", {50, 310, 160, 36}, "《用户协议》");
    view->btn_yszc = link(consent, "btn_yszc", {220, 310, 160, 36}, "《隐私政策》");
    view->btn_etxz = link(consent, "btn_etxz", {390, 310, 320, 36}, "《儿童个人信息保护规则》");
    view->btn_gxqd1 = link(consent, "btn_gxqd1", {50, 352, 280, 36}, "《第三方信息共享清单》");
    text(consent, "SharingNote", {50, 396, 420, 36}, "我们与哪些第三方共享哪些信息，请查看", 19, kInk,
         engine::TextAnchor::MiddleLeft);
    // A second link to the same document as btn_gxqd1, with the same caption. It completes the
    // sentence of the note on its left, which ends in "请查看". Both links share the single GXQD
    // panel.
    view->btn_gxqd2 = link(consent, "btn_gxqd2", {440, 396, 270, 36}, "《第三方信息共享清单》");

    // The two answers have equal size and sit symmetrically: 110 + 240 + 60 + 240 + 110 = 760.
    // They differ in colour, grey for refusing and green for agreeing.
    engine::Button* disagree = button(consent, "DisArgeexy", {110, 456, 240, 60}, "不同意", kMuted, kInk);
    engine::Button* agree = button(consent, "Argeexy", {410, 456, 240, 60}, "同意并继续", kAccent, kPaper);
    // The answers go straight to the start controller, while the links are left to the view
    // component. The object names equal the handler names, but the connection is made by these
    // member pointers.
    disagree->onClick.AddListener(controller, &StartSceneCtr::DisArgeexy);
    agree->onClick.AddListener(controller, &StartSceneCtr::Argeexy);

    // Each panel is a child of the consent view, added after its links and buttons. Title and text
    // are separate arguments, so keep each pair together when adding or reordering documents.
    view->yhxy = documentPanel(consent, "yhxy", kUserAgreementTitle, kUserAgreement);
    view->YSZC = documentPanel(consent, "YSZC", kPrivacyPolicyTitle, kPrivacyPolicy);
    view->etxz = documentPanel(consent, "etxz", kChildrenNoticeTitle, kChildrenNotice);
    view->GXQD = documentPanel(consent, "GXQD", kSharedDataTitle, kSharedData);

    // The controller gets the whole consent view here, whereas the view's own field of the same
    // name holds the privacy policy panel. Neither the consent view nor the loading screen is
    // hidden in this function; both are handed over active.
    controller->YSZC = consent;
    controller->LoadingView = loading;
}

}  // namespace

// Passes the builder on without calling it, so no object is created here. The registration has to
// run before build index 0 is loaded.
void RegisterStartScene() { engine::SceneManager::Register("Scenes/StartScene", 0, buildStartScene); }

}  // namespace content
