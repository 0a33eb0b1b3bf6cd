#pragma once
// The resource ids of the program: dialogs, their controls, strings and
// commands, as the templates in resources/dialogs and the string table name
// them. The same number may stand for two controls of different dialogs
// (the grid size box and the face texture box). The dialogs, the pages and
// the tests use these names; a test checks every id of the templates
// against them.

namespace hw {

// Dialogs
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_HILLWRIGHT_DIALOG = 102;
inline constexpr int IDD_GENERAL_PAGE = 138;
inline constexpr int IDD_STYLE_PAGE = 139;
inline constexpr int IDD_TEXTURES_PAGE = 140;
inline constexpr int IDD_NEW_MAP = 141;

// Strings and commands
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDM_ABOUTBOX = 0x0010;

// Buttons every dialog may have
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int ID_HELP = 57670;

// The main dialog
inline constexpr int IDC_LOAD = 1000;
inline constexpr int IDC_SLIDER = 1001;
inline constexpr int IDC_IMAGE_SIZE = 1018;
inline constexpr int IDC_PREVIEW = 1027;
inline constexpr int IDC_SHOW_GRID = 1028;
inline constexpr int IDC_PREVIEW_FRAME = 1030;
inline constexpr int IDC_GRID_SIZE = 1036;
inline constexpr int IDC_TABS = 1039;

// The "General" page
inline constexpr int IDC_MAP_FILE = 1007;
inline constexpr int IDC_FACES = 1015;
inline constexpr int IDC_MAX_MAP_SIZE = 1016;
inline constexpr int IDC_POLYHEDRONS = 1017;
inline constexpr int IDC_SURFACES = 1019;
inline constexpr int IDC_BROWSE = 1044;
inline constexpr int IDC_LAST_EXPORT = 1050;
inline constexpr int IDC_Q2_LIMITS = 1051;
inline constexpr int IDC_TARGET_QUAKE2 = 1052;
inline constexpr int IDC_TARGET_QBSP = 1053;

// The "Style" page
inline constexpr int IDC_H_FACTOR = 1003;
inline constexpr int IDC_X_SIZE = 1005;
inline constexpr int IDC_Y_SIZE = 1006;
inline constexpr int IDC_BACKSLASH_STYLE = 1011;
inline constexpr int IDC_CROSS_STYLE = 1012;
inline constexpr int IDC_SLASH_STYLE = 1014;
inline constexpr int IDC_SEAL = 1060;
inline constexpr int IDC_SKY_TEXTURE = 1061;
inline constexpr int IDC_GROUP = 1062;
// The orientation of the terrain and a cave's gap.
inline constexpr int IDC_FLOOR = 1100;
inline constexpr int IDC_CEILING = 1101;
inline constexpr int IDC_CAVE = 1102;
inline constexpr int IDC_GAP = 1103;
inline constexpr int IDC_SIMPLIFY = 1070;
inline constexpr int IDC_MAX_ERROR = 1071;
inline constexpr int IDC_MAX_BRUSHES = 1072;
inline constexpr int IDC_FIT = 1073;
inline constexpr int IDC_BUDGET = 1074;
inline constexpr int IDC_RESERVE = 1075;
// "Terrain in vis": one radio button per VisTerrain, in its order.
inline constexpr int IDC_VIS_AUTO = 1090;
inline constexpr int IDC_VIS_STRUCTURAL = 1091;
inline constexpr int IDC_VIS_SKELETON = 1092;
inline constexpr int IDC_VIS_DETAIL = 1093;

// The "Textures" page
inline constexpr int IDC_CRAYSCALE = 1034;
inline constexpr int IDC_BRIGHT = 1035;
inline constexpr int IDC_FACE_TEXTURE = 1036;
inline constexpr int IDC_TEXTURES_BY_COLOUR = 1038;
inline constexpr int IDC_SIDE_TEXTURE = 1040;
inline constexpr int IDC_RED_TEXTURE = 1041;
inline constexpr int IDC_GREEN_TEXTURE = 1042;
inline constexpr int IDC_BLUE_TEXTURE = 1043;
inline constexpr int IDC_DETAIL_FACE = 1045;
inline constexpr int IDC_DETAIL_RED = 1047;
inline constexpr int IDC_DETAIL_GREEN = 1048;
inline constexpr int IDC_DETAIL_BLUE = 1049;
inline constexpr int IDC_STEEP = 1080;
inline constexpr int IDC_STEEP_TEXTURE = 1081;
inline constexpr int IDC_STEEP_ANGLE = 1082;
inline constexpr int IDC_HIGH = 1083;
inline constexpr int IDC_HIGH_TEXTURE = 1084;
inline constexpr int IDC_HIGH_ABOVE = 1085;

// The "New Height Map" dialog
inline constexpr int IDC_NEW_ROUGH = 1110;
inline constexpr int IDC_NEW_WAVES = 1111;
inline constexpr int IDC_NEW_FLAT = 1112;
inline constexpr int IDC_NEW_WIDTH = 1113;
inline constexpr int IDC_NEW_HEIGHT = 1114;
inline constexpr int IDC_NEW_SEED = 1115;
inline constexpr int IDC_NEW_RELIEF = 1116;

// The About box
inline constexpr int IDC_WEBSITE = 1031;
inline constexpr int IDC_AUTHOR = 1032;

} // namespace hw
