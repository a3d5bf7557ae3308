#!/usr/bin/env python3
"""Writes the shipped world files under Content/Worlds/: the menus and the three levels.

Deterministic: the same program writes the same bytes. Each entity carries only the properties that differ from
its class's defaults; positions and repeated entities (buttons, hearts, walls, waves) come from one place here.
Run from anywhere: python3 tools/content/make_worlds.py
"""
import json
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WORLDS = "Content/Worlds"
MENUS = WORLDS + "/Menus"
LEVELS = WORLDS + "/Levels"

SPLASH = MENUS + "/SplashScreen.wld"
MAIN_MENU = MENUS + "/Main_Menu.wld"
LEVEL_SELECT = MENUS + "/Level_Select.wld"
LOADING = MENUS + "/Loadingscreen.wld"
PAUSE = MENUS + "/Pause_Menu.wld"
GAME_OVER = MENUS + "/Game_Over_Screen.wld"


def level_path(number):
    return "%s/Level_%02d.wld" % (LEVELS, number)


MENU_MUSIC = "Content/Audio/BGM/Menu_BGM.ogg"
PLAYER_ANIMATIONS = "Content/Character_Models/Player/Main_Char_"


class Ids:
    """Entity IDs of one world, counted from 1 in the order entities are made."""

    def __init__(self):
        self.next = 1

    def take(self):
        value = self.next
        self.next += 1
        return value


def vec(values):
    return [float(v) for v in values]


def transform(position=(0, 0, 0), rotation=(0, 0, 0), scale=(1, 1, 1), child=False):
    key = "Local" if child else "World"
    return {
        "ComponentType": "Transform",
        key + " Position": vec(position),
        key + " Rotation": vec(rotation),
        key + " Scale": vec(scale),
    }


def component(kind, **properties):
    data = {"ComponentType": kind}
    data.update(properties)
    return data


def entity(kind, ident, name, components=(), children=(), position=(0, 0, 0), rotation=(0, 0, 0),
           scale=(1, 1, 1), child=False, **properties):
    data = {"EntityType": kind, "ID": ident, "Name": name}
    data.update(properties)
    data["Components"] = [transform(position, rotation, scale, child)] + list(components)
    data["Children"] = list(children)
    return data


def screen_sprite(path, layer=0, alignment="Centered", color=None):
    props = {"File": path, "Use Screen Space": True, "Screen Alignment": alignment, "Scale with Screen": True,
             "Render Layer": layer}
    if color is not None:
        props["Color"] = color
    return component("SpriteRenderer", **props)


def rgba(r, g, b, a=255):
    return r + g * 256 + b * 65536 + a * 16777216


def music(path, auto_play=True):
    return component("AudioSource", **{"File": path, "Looping": True, "Auto Play": auto_play, "Is BGM": True})


def flat_world(entities, ground="", size=(128, 64, 128)):
    return {
        "Version": 1.02,
        "World": {
            "GroundTexture": ground,
            "Physics": {"MaxParticles": 150000, "VoxelSize": 1, "GridSize": vec(size)},
            "RootEntities": entities,
        },
    }


def menu_camera(ids):
    return entity("Camera", ids.take(), "Main Camera", position=(64, 22, 0), rotation=(12, 0, 0),
                  IsMainCamera=True, Persistent=True)


def button(ids, label, position, layer=10):
    """A UIButton entity with its four state pictures as children; returns (entity, id)."""
    ident = ids.take()
    states = []
    for state in ("Normal", "Focused", "Pressed", "Disabled"):
        states.append(entity("Entity", ids.take(), "%s %s" % (label, state), child=True,
                             components=[screen_sprite("Content/UI_Art/Buttons/%s_%s.png" % (label, state), layer)],
                             Enabled=(state == "Normal")))
    props = {
        "ComponentType": "UIButton",
        "Normal Object": states[0]["ID"],
        "Focused Object": states[1]["ID"],
        "Pressed Object": states[2]["ID"],
        "Disabled Object": states[3]["ID"],
    }
    return entity("Entity", ident, label.replace("_", " ") + " Button", position=position, components=[props],
                  children=states), ident


def link_vertical(buttons):
    """Up and down move between the buttons, top to bottom; the first takes the focus."""
    for index, entry in enumerate(buttons):
        ui = entry["Components"][1]
        ui["Is Focusable"] = True
        ui["Default Focus"] = index == 0
        if index > 0:
            ui["Navigation Up"] = buttons[index - 1]["ID"]
        if index + 1 < len(buttons):
            ui["Navigation Down"] = buttons[index + 1]["ID"]


def picture(ids, name, path, position=(0, 0, 0), layer=0, alignment="Centered", **props):
    return entity("Entity", ids.take(), name, position=position,
                  components=[screen_sprite(path, layer, alignment)], **props)


# --- menus ---------------------------------------------------------------------------------------------------


def splash_screen():
    ids = Ids()
    camera = menu_camera(ids)
    tessaryn = picture(ids, "Tessaryn Logo", "Content/UI_Art/Splash/Tessaryn_Logo.png", (0, -150, 0))
    glimmerdax = picture(ids, "Glimmerdax Logo", "Content/UI_Art/Splash/Glimmerdax_Logo.png", (0, 60, 0))
    handler = entity("Entity", ids.take(), "Splash Screen", components=[
        component("SplashScreen Handler", **{"Main Menu World": MAIN_MENU,
                                             "Splash Screen Sprites": [glimmerdax["ID"], tessaryn["ID"]]})])
    return flat_world([camera, glimmerdax, tessaryn, handler])


def menu_character(ids, name, handle, position, animations):
    files = [PLAYER_ANIMATIONS + a + ".anim.vox" for a in animations]
    return entity("Player", ids.take(), name, position=position, rotation=(0, 180, 0), components=[
        component("InputHandler", **{"Player Handle": handle}),
        component("VoxRenderer", File=files[0]),
        component("VoxAnimator", **{"File": files[0], "Frames per Second": 8, "Test animations": files}),
    ])


def join_spot(ids, character, number, position):
    prompt_a = picture(ids, "P%d Press Start A" % number, "Content/UI_Art/Join/P%d_Press_Start_A.png" % number,
                       position, 5)
    prompt_b = picture(ids, "P%d Press Start B" % number, "Content/UI_Art/Join/P%d_Press_Start_B.png" % number,
                       position, 5, Enabled=False)
    joined = picture(ids, "P%d Joined" % number, "Content/UI_Art/Join/P%d_Joined.png" % number, position, 5,
                     Enabled=False)
    spot = entity("Entity", ids.take(), "Join Spot %d" % number, components=[
        component("StartToJoinPlayerComponent", **{
            "Assigned Player": character["ID"],
            "Press Start To Join Visuals": [prompt_a["ID"], prompt_b["ID"]],
            "Player Joined Visuals": [joined["ID"]],
        })])
    return [spot, prompt_a, prompt_b, joined]


def main_menu():
    ids = Ids()
    camera = menu_camera(ids)
    title = picture(ids, "Title", "Content/UI_Art/Splash/Glimmerdax_Logo.png", (0, 260, 0), 1)
    # Joined: the lively walk; waiting: the idle; error: the dash, flashed.
    heroine = menu_character(ids, "Player", 1, (40, 0, 60), ["Female_Walk_FastPaced", "Female_Idle", "Female_Dash"])
    hero = menu_character(ids, "Player1", 2, (88, 0, 60), ["Male_Walk_FastPaced", "Male_Idle", "Male_Dash"])
    spot1 = join_spot(ids, heroine, 1, (-360, -220, 0))
    spot2 = join_spot(ids, hero, 2, (360, -220, 0))
    level_button, level_id = button(ids, "Level_Select", (0, -140, 0))
    quit_button, quit_id = button(ids, "Quit", (0, -240, 0))
    link_vertical([level_button, quit_button])
    quit_button["Components"].append(component("World Switch", **{"Button": quit_id, "World To Load": ""}))
    canvas = entity("Canvas", ids.take(), "Main Menu Canvas", children=[], **{"Is Navigatable": True})
    # Buttons sit under the canvas so its navigation finds them.
    for entry in (level_button, quit_button):
        entry["Components"][0] = transform(entry["Components"][0]["World Position"], child=True)
        canvas["Children"].append(entry)
    manager = entity("Entity", ids.take(), "Main Menu Manager", components=[
        component("Main Menu Manager", **{
            "Start To Join Objects": [spot1[0]["ID"], spot2[0]["ID"]],
            "Entities To DeActivate On Players Joined": [],
            "Level Selection Button": level_id,
            "Level Selection World": LEVEL_SELECT,
        }),
        music(MENU_MUSIC)])
    return flat_world([camera, title, heroine, hero] + spot1 + spot2 + [canvas, manager])


def level_select():
    ids = Ids()
    camera = menu_camera(ids)
    title = picture(ids, "Title", "Content/UI_Art/Titles/Select_Level.png", (0, 290, 0), 1)
    image = picture(ids, "Level Picture", "Content/UI_Art/Level_Select/Level_01.png", (0, 0, 0), 2)
    # The lock halves meet at the picture's middle (the canvas places them, from 0 closed to "Open Offset"
    # open): the left one hangs from its right edge, the right one from its left edge, so closed they cover
    # the picture and open they have slid off the screen.
    lock_left = picture(ids, "Lock Left", "Content/UI_Art/Level_Select/Lock_Left.png", (0, 0, 0), 3)
    lock_right = picture(ids, "Lock Right", "Content/UI_Art/Level_Select/Lock_Right.png", (0, 0, 0), 3)
    lock_left["Components"][1]["Alignment"] = "Right Center"
    lock_right["Components"][1]["Alignment"] = "Left Center"
    hint = picture(ids, "Back Hint", "Content/UI_Art/Buttons/Back_Normal.png", (0, -290, 0), 1)
    worlds = [{"World": level_path(n), "World Image": "Content/UI_Art/Level_Select/Level_%02d.png" % n}
              for n in (1, 2, 3)]
    canvas = entity("LevelSelect Canvas", ids.take(), "Level Select", **{
        "Worlds": worlds,
        "SpriteRenderer": image["ID"],
        "Left Unlock World": lock_left["ID"],
        "Right Unlock World": lock_right["ID"],
        "Open Offset": 660.0,
        "Transition Duration": 1.0,
    })
    canvas["Components"].append(music(MENU_MUSIC))
    return flat_world([camera, title, image, lock_left, lock_right, hint, canvas])


def loading_screen():
    ids = Ids()
    camera = menu_camera(ids)
    back = picture(ids, "Loading Picture", "Content/UI_Art/Loading/Loading_Screen.png", (0, 0, 0), 0)
    spinner = picture(ids, "Loading Spinner", "Content/UI_Art/Loading/Loading_Spinner.png", (-80, 80, 0), 5,
                      "Bottom Right")
    spinner["Components"].append(component("UI Spinner", **{"Spinner Sprite": spinner["ID"],
                                                             "Degree Per Sec": 180.0}))
    return flat_world([camera, back, spinner])


def pause_menu():
    ids = Ids()
    camera = menu_camera(ids)
    title = picture(ids, "Title", "Content/UI_Art/Titles/Paused.png", (0, 200, 0), 1)
    resume, resume_id = button(ids, "Resume", (0, 20, 0))
    to_menu, menu_id = button(ids, "Main_Menu", (0, -80, 0))
    link_vertical([resume, to_menu])
    to_menu["Components"].append(component("World Switch", **{"Button": menu_id, "World To Load": MAIN_MENU,
                                                              "Fade out BGM": True}))
    canvas = entity("Canvas", ids.take(), "Pause Canvas", **{"Is Navigatable": True})
    for entry in (resume, to_menu):
        entry["Components"][0] = transform(entry["Components"][0]["World Position"], child=True)
        canvas["Children"].append(entry)
    handler = entity("Entity", ids.take(), "Pause Screen", components=[
        component("Pause Screen", **{"Paused Screen Canvas": canvas["ID"], "Resume Buttons": [resume_id]})])
    return flat_world([camera, title, canvas, handler])


def game_over_screen():
    ids = Ids()
    camera = menu_camera(ids)
    title = picture(ids, "Title", "Content/UI_Art/Titles/Game_Over.png", (0, 220, 0), 1)
    summary = entity("HighScoreShowUI", ids.take(), "Run Summary", position=(0, 100, 0), components=[
        component("TextRenderer", **{"Text": "", "Color": rgba(255, 240, 200), "Screen Alignment": "Centered",
                                     "Scale with Screen": True, "Scale": 1.0})],
        **{"Increment DeathCount": True, "Reset on Start": True})
    retry, retry_id = button(ids, "Restart", (0, -20, 0))
    to_menu, menu_id = button(ids, "Main_Menu", (0, -120, 0))
    link_vertical([retry, to_menu])
    retry["Components"].append(component("World Switch", **{"Button": retry_id, "Load Previous World": True,
                                                            "Use Loading Screen": True, "Load World Async": True}))
    to_menu["Components"].append(component("World Switch", **{"Button": menu_id, "World To Load": MAIN_MENU}))
    canvas = entity("Canvas", ids.take(), "Game Over Canvas", **{"Is Navigatable": True})
    for entry in (retry, to_menu):
        entry["Components"][0] = transform(entry["Components"][0]["World Position"], child=True)
        canvas["Children"].append(entry)
    lose = entity("Entity", ids.take(), "Game Over Music", components=[music("Content/Audio/BGM/lose.ogg")])
    return flat_world([camera, title, summary, canvas, lose])


def write(path, world):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(json.dumps(world, indent=4))
        out.write("\n")


def main():
    from make_levels import LEVEL_LAYOUTS, level_world  # the levels live in their own file, on these helpers
    write(SPLASH, splash_screen())
    write(MAIN_MENU, main_menu())
    write(LEVEL_SELECT, level_select())
    write(LOADING, loading_screen())
    write(PAUSE, pause_menu())
    write(GAME_OVER, game_over_screen())
    for number, layout in enumerate(LEVEL_LAYOUTS, start=1):
        next_world = level_path(number + 1) if number < len(LEVEL_LAYOUTS) else MAIN_MENU
        unlocks = [level_path(number + 1)] if number < len(LEVEL_LAYOUTS) else []
        write(level_path(number), level_world(layout, number, next_world, unlocks))


if __name__ == "__main__":
    main()
