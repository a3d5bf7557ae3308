"""The three levels of the shipped game, written by make_worlds.py.

Each level is a walled field with its own ground image, props and waves. A wave is an entity named
"WaveNumberOne" (a spawner); the level is won when every wave entity is gone. The exit ("Level Completed
Trigger") stands at the far end and unlocks the next level.
"""
from make_worlds import Ids, component, entity, music, rgba, screen_sprite, vec

DISC = "Content/Models/Projectiles/Weapon_Blue_Version_%d.vox"
SIZE = 160          # the field is SIZE x SIZE voxels
WALL_HEIGHT = 24.0
WALL_THICKNESS = 4.0
GROUND_TOP = 1.0     # the ground layer's top face: bodies stand there
EXIT_TRIGGER = 16.0  # the exit trigger's edge
# Half the edge of the block that closes the exit during the fight: the exit trigger and one dash step (700 units
# a second, a 60th of a second) of margin, so that neither a dash nor a body's swept box reaches the exit through it.
EXIT_GATE_HALF = EXIT_TRIGGER / 2 + 12.0
PORTAL_HEIGHT = 19   # the portal model's height (make_props.py); its box is centred on the entity

# One entry per level: the place, the props, the waves (kind, count per wave, waves, position), the portals.
LEVEL_LAYOUTS = [
    {
        "ground": "Content/Textures/Ground_Meadow.png",
        "music": "Content/Audio/BGM/Level_01_BGM.ogg",
        "start": [(70, 0, 24), (90, 0, 24)],
        "exit": (80, 0, 148),
        "props": [("Crate_Wood", (40, 0, 60)), ("Crate_Wood", (46, 0, 66)), ("Barrel", (120, 0, 58)),
                  ("Rock_Large", (24, 0, 110)), ("Rock_Small", (136, 0, 100)), ("Crate_Metal", (110, 0, 120)),
                  ("Pillar", (60, 0, 100)), ("Pillar", (100, 0, 100))],
        "waves": [("Spider Monster", 2, 2, (50, 0, 90)), ("Long Neck Lady Monster", 1, 2, (110, 0, 90))],
        "portals": [("Spider Monster", (80, 0, 116), 3.0)],
        "portal_health": 50.0,
        "pickups": [("HealthPack", (30, 0, 130)), ("FreezePickup", (130, 0, 30))],
        "hints": True,
        "speed": 1.0,
    },
    {
        "ground": "Content/Textures/Ground_Dunes.png",
        "music": "Content/Audio/BGM/Level_02_BGM.ogg",
        "start": [(24, 0, 24), (40, 0, 24)],
        "exit": (140, 0, 140),
        "props": [("Rock_Large", (60, 0, 40)), ("Rock_Large", (100, 0, 70)), ("Rock_Small", (30, 0, 80)),
                  ("Barrel", (70, 0, 110)), ("Barrel", (76, 0, 114)), ("Pillar", (120, 0, 40)),
                  ("Crate_Wood", (130, 0, 100)), ("Rock_Small", (50, 0, 130))],
        "waves": [("Spider Monster", 3, 3, (60, 0, 80)), ("Long Neck Lady Monster", 2, 2, (120, 0, 70)),
                  ("Umbrella Monster", 3, 2, (40, 0, 120))],
        "portals": [("Spider Monster", (110, 0, 124), 2.5)],
        "portal_health": 50.0,
        "pickups": [("HealthPack", (140, 0, 40)), ("BombPickup", (20, 0, 140))],
        "hints": False,
        "speed": 1.15,
    },
    {
        "ground": "Content/Textures/Ground_Embers.png",
        "music": "Content/Audio/BGM/Level_03_BGM.ogg",
        "start": [(72, 0, 80), (88, 0, 80)],
        "exit": (80, 0, 12),
        "props": [("Pillar", (40, 0, 40)), ("Pillar", (120, 0, 40)), ("Pillar", (40, 0, 120)),
                  ("Pillar", (120, 0, 120)), ("Crate_Metal", (80, 0, 40)), ("Barrel", (30, 0, 80)),
                  ("Barrel", (130, 0, 80)), ("Rock_Large", (80, 0, 130))],
        "waves": [("RandomMonster", 3, 3, (40, 0, 80)), ("RandomMonster", 3, 3, (120, 0, 80)),
                  ("Long Neck Lady Monster", 3, 2, (80, 0, 130)), ("Ogre Monster", 1, 2, (80, 0, 52))],
        "portals": [("Umbrella Monster", (30, 0, 140), 2.0), ("Spider Monster", (130, 0, 140), 2.0)],
        "portal_health": 75.0,
        "pickups": [("HealthPack", (20, 0, 30)), ("HealthPack", (140, 0, 30)), ("FreezePickup", (80, 0, 100))],
        "hints": False,
        "speed": 1.3,
    },
]

HINTS = ["Hint_Move", "Hint_Throw", "Hint_Recall", "Hint_Catch", "Hint_Dash", "Hint_Pause"]
HINT_CLEAR = rgba(255, 255, 255, 0)
HINT_FIRST = 1.0    # seconds into the level when the first hint starts to fade in
HINT_FADE = 0.5
HINT_SHOWN = 3.0
HINT_STEP = HINT_SHOWN + 2 * HINT_FADE + 0.5  # the next hint starts once the one before has gone


def box_wall(ids, name, center, size):
    return entity("Entity", ids.take(), name, position=center, Static=True, components=[
        component("BoxCollider", **{"Size": vec(size)})])


def bounding_walls(ids):
    half = SIZE / 2.0
    t = WALL_THICKNESS
    h = WALL_HEIGHT
    return [
        box_wall(ids, "Wall South", (half, h / 2, -t / 2), (SIZE + 2 * t, h, t)),
        box_wall(ids, "Wall North", (half, h / 2, SIZE + t / 2), (SIZE + 2 * t, h, t)),
        box_wall(ids, "Wall West", (-t / 2, h / 2, half), (t, h, SIZE)),
        box_wall(ids, "Wall East", (SIZE + t / 2, h / 2, half), (t, h, SIZE)),
    ]


def prop(ids, model, position):
    """A breakable prop: its model, a static collider fitted to it whose voxel contacts reach the disc."""
    return entity("Entity", ids.take(), model, position=position, Static=True, Destructible=True, Tags=["Prop"],
                  components=[component("VoxRenderer", File="Content/Models/Props/%s.vox" % model),
                              component("BoxCollider", **{"Auto Fit": True, "Voxel Precise Collision": True})])


def player(ids, name, handle, position, group):
    return entity("Player", ids.take(), name, position=position, components=[
        component("InputHandler", **{"Player Handle": handle}),
        # No "Spawn Offset": the disc leaves at the body's centre, at the height of the monsters and portals.
        component("Weapon", **{"Ammo": 1}),
        component("PathfinderGoal", **{"Pathfinder Group": group}),
    ])


def weapon_manager(ids):
    disc = {
        "Movement Type": "Straight",
        "Max ammo": 1,
        "Damage": 25.0,
        "Explosion Range": 12.0,
        "Is Current": True,
        "Unlocked": True,
        "Model": DISC % 1,
        "Icon": "Content/UI_Art/Weapons/Icon_Straight.png",
        "Combo 0 Model": DISC % 1,
        "Combo 1 Model": DISC % 2,
        "Combo 2 Model": DISC % 3,
        "Combo 3 Model": DISC % 4,
    }
    return entity("Weapon Manager", ids.take(), "Weapon Manager", Types=[disc])


HUD = "Content/UI_Art/HUD_Sprites/"
PLAYER_TINTS = (rgba(40, 200, 190), rgba(240, 120, 40))   # the characters' own colours: teal, orange
COMBO_TINT = rgba(255, 206, 60)


def progress_bar(ids, name, position, alignment, tint, value):
    """A read-only slider: a track and a fill sprite (the slider cuts the fill to its value), both centred on
    position from the screen corner alignment names; returns the slider entity first."""
    back = entity("Entity", ids.take(), name + " Track", position=position,
                  components=[screen_sprite(HUD + "Bar_Back.png", 20, alignment)])
    fill = entity("Entity", ids.take(), name + " Fill", position=position,
                  components=[screen_sprite(HUD + "Bar_Fill.png", 21, alignment, tint)])
    slider = entity("Entity", ids.take(), name, components=[
        component("UISlider", **{"Is ProgressBar": True, "Value": value, "Slider Background": back["ID"],
                                 "Slider Bar": fill["ID"]})])
    return [slider, back, fill]


def hud(ids, manager, players):
    """The HUD at 1280 x 720, every piece scaled with the window and placed from its own screen corner: the
    hearts top left, the kills and time top centre, the combo top right (icon at the corner, its text and bar
    beside it), each player's dash icon and cool-down bar in its own bottom corner (player 1 left, player 2
    right), clear of the onboarding hints at the bottom centre. The combo text and icon always count from the
    screen centre (their entities set it), so their positions are the corner's offset from the centre."""
    hearts = []
    for k in range(5):
        hearts.append(entity("Entity", ids.take(), "Heart %d" % (k + 1), position=(40 + 56 * k, -40, 0),
                             components=[screen_sprite(HUD + "Health_Full.png", 20, "Top Left")]))
    health = entity("Entity", ids.take(), "Health Bar", components=[component("HealthComponent", **{
        "GameManager": manager,
        "Health Bars": [h["ID"] for h in hearts],
        "Full Hearth Ref": HUD + "Health_Full.png",
        "Half Hearth Ref": HUD + "Half Hearth.png",
        "Empty Health Ref": HUD + "Health_Empty.png",
    })])
    entities = hearts + [health, entity("HealthUI", ids.take(), "HealthUI", Enabled=False)]
    for index, (player_id, corner, side) in enumerate(zip(players, ("Bottom Left", "Bottom Right"), (1, -1))):
        tint = PLAYER_TINTS[index]
        icon = entity("Entity", ids.take(), "Dash Icon %d" % (index + 1), position=(side * 52, 52, 0),
                      components=[screen_sprite(HUD + "Dash_Icon.png", 22, corner, tint)])
        bar = progress_bar(ids, "Dash Bar %d" % (index + 1), (side * 180, 52, 0), corner, tint, 1.0)
        dash = entity("Entity", ids.take(), "Dash Cooldown %d" % (index + 1), components=[
            component("Dash Cooldown UI", **{"Player": player_id, "Cooldown Slider": bar[0]["ID"]})])
        entities += [icon] + bar + [dash]
    entities.append(entity("ComboIcon", ids.take(), "ComboIcon", position=(578, 294, 0), components=[
        screen_sprite("Content/UI_Art/Combo/Combo_0.png", 22)], **{
        "Combo %d Image" % k: "Content/UI_Art/Combo/Combo_%d.png" % k for k in range(4)}))
    entities.append(entity("ComboUI", ids.take(), "ComboUI", position=(436, 306, 0), components=[
        component("TextRenderer", **{"Text": "Combo: 0", "Scale": 1.0, "Scale with Screen": True,
                                     "Color": rgba(255, 240, 160)})]))
    combo_bar = progress_bar(ids, "Combo Bar", (-204, -84, 0), "Top Right", COMBO_TINT, 0.0)
    combo_slider = combo_bar[0]
    combo_slider["EntityType"] = "ComboSliderUI"
    combo_slider["Name"] = "ComboSliderUI"
    entities += combo_bar
    entities.append(entity("HighScoreUI", ids.take(), "HighScoreUI", position=(0, -30, 0), components=[
        component("TextRenderer", **{"Text": "", "Screen Alignment": "Top Center", "Scale": 0.8,
                                     "Scale with Screen": True, "Color": rgba(255, 255, 255)})],
        **{"Reset on Start": True}))
    return entities


def waves(ids, layout, group):
    entities = []
    for kind, count, amount, position in layout["waves"]:
        entities.append(entity("Entity", ids.take(), "WaveNumberOne", position=position, components=[
            component("VoxRenderer", File="Content/Models/Spawner/Spawner.anim.vox"),
            component("Spawner", **{
                "Spawner Type": "Normal",
                "Monster Type": {"EntityRef": -1, "ShouldInstantiate": False, "InstantiateType": kind},
                "Amount of Enemies": count,
                "Amount Enemies Alive": 0,
                "Amount of Waves": amount,
                "Auto Start Waves": True,
                "Cooldown timer": 3.0 / layout["speed"],
                "Spawn Radius": 10.0,
                "AI Group": group,
                "Not Visible": False,
            })]))
    for kind, (x, _, z), cooldown in layout["portals"]:
        # Standing on the ground, so that a disc thrown at a player's height meets it.
        position = (x, GROUND_TOP + PORTAL_HEIGHT / 2.0, z)
        entities.append(entity("Entity", ids.take(), "WaveNumberOne", position=position, Tags=["Portal"], components=[
            component("VoxRenderer", File="Content/Models/Portals/Portal.anim.vox"),
            component("VoxAnimator", **{"File": "Content/Models/Portals/Portal.anim.vox",
                                        "Frames per Second": 8}),
            component("BoxCollider", **{"Auto Fit": True}),
            component("Spawner", **{
                "Spawner Type": "Gauntlet",
                "Monster Type": {"EntityRef": -1, "ShouldInstantiate": False, "InstantiateType": kind},
                "Amount of Enemies": 1,
                "Amount Enemies Alive": 3,
                "Auto Start Waves": True,
                "Cooldown timer": cooldown / layout["speed"],
                "Max Health": layout["portal_health"],
                "Spawn Radius": 12.0,
                "AI Group": group,
                "Not Visible": False,
            })]))
    return entities


def arena(ids, wave_ids, layout):
    """The spawner manager over the field, with the gate over the exit as its end wall: the first player on the
    field closes it (alone too), and it opens once every wave and portal of the field is done, so the exit is
    reached only by clearing the field. Nothing the players must shoot stands inside the gate."""
    x, _, z = layout["exit"]
    size = [2 * EXIT_GATE_HALF, WALL_HEIGHT, 2 * EXIT_GATE_HALF]
    # While closed, a curtain of violet sparks rises through the whole block.
    curtain = component("ParticleSystem", **{"BoxEmitterSize": size, "EmissionRate": 90, "ParticleLifeTime": 1.5,
                                             "ParticleStartSpeed": 6.0, "ParticleStartColor": rgba(150, 90, 255),
                                             "MaxParticles": 400})
    gate = entity("Bounding Wall", ids.take(), "Exit Gate", position=(x, WALL_HEIGHT / 2, z),
                  components=[component("BoxCollider", **{"Size": size}), curtain], **{"Is End Wall": True})
    manager = entity("SpawnerManager", ids.take(), "Arena", position=(SIZE / 2, 8, SIZE / 2), **{
        "Spawners": wave_ids, "Bounding Walls": [gate["ID"]],
        "Trigger Box Size": [SIZE - 8.0, 32.0, SIZE - 8.0]})
    return [gate, manager]


def pickups(ids, layout):
    return [entity(kind, ids.take(), kind, position=position) for kind, position in layout["pickups"]]


def hints(ids):
    """The first level's hints, one after the other at the bottom of the screen: each fades in from clear white,
    stays for a while, fades out and removes its entity."""
    entities = []
    for k, name in enumerate(HINTS):
        ident = ids.take()
        entities.append(entity("Entity", ident, name, position=(0, 140, 0), components=[
            screen_sprite("Content/UI_Art/Onboarding/%s.png" % name, 30, "Bottom Center", HINT_CLEAR),
            component("OnBoarder UI", **{
                "Sprites": [ident], "Start Color": HINT_CLEAR, "End Color": rgba(255, 255, 255),
                "Start Time": HINT_FIRST + k * HINT_STEP, "Showing Duration": HINT_SHOWN,
                "Transition Duration": HINT_FADE, "Remove Entity When Completed": True})]))
    return entities


def level_world(layout, number, next_world, unlocks):
    ids = Ids()
    manager_id = ids.take()
    grid = entity("PathfindingChunkGrid", ids.take(), "Pathfinding Grid", position=(SIZE / 2, 0, SIZE / 2))
    group = entity("PathfinderGroupContinuumCrowds", ids.take(), "Monster Crowd")
    heroine = player(ids, "Player", 1, layout["start"][0], group["ID"])
    hero = player(ids, "Player1", 2, layout["start"][1], group["ID"])
    players = [heroine["ID"], hero["ID"]]
    # No sprite on the manager: its state would show "press space to restart" on a win and a loss, and nothing
    # restarts a level (a win goes on through the exit, a loss to the game-over screen's retry).
    # Every level starts with all five hearts (the manager's own default is three of five, which reads as hurt).
    manager = entity("GameManager", manager_id, "GameManager", State="Play", Players=players, Health=5.0,
                     components=[
        music(layout["music"]),
    ])
    camera = entity("CameraMultiplayer", ids.take(), "CameraMultiplayerController", **{
        "Player 1": heroine["ID"], "Player 2": hero["ID"],
        "Min Target Distance": 110.0, "Max Target Distance": 200.0})
    exit_trigger = entity("Level Completed Trigger", ids.take(), "Level Exit", position=layout["exit"],
                          components=[component("BoxCollider", **{"Trigger": True, "Size": [EXIT_TRIGGER] * 3})],
                          **{"World Name": next_world, "Worlds To Unlock": unlocks, "Fade Time": 1.0,
                             "Stop Music": True})
    exit_marker = entity("Entity", ids.take(), "Exit Stairs", position=layout["exit"], Static=True,
                         components=[component("VoxRenderer", File="Content/Models/Props/door.vox")])
    entities = [manager, weapon_manager(ids), grid, group, heroine, hero, camera]
    entities += bounding_walls(ids)
    entities += [prop(ids, model, position) for model, position in layout["props"]]
    wave_entities = waves(ids, layout, group["ID"])
    entities += wave_entities
    entities += arena(ids, [w["ID"] for w in wave_entities], layout)
    entities += pickups(ids, layout)
    entities += hud(ids, manager_id, players)
    if layout["hints"]:
        entities += hints(ids)
    entities += [exit_marker, exit_trigger]
    return {
        "Version": 1.02,
        "World": {
            "GroundTexture": layout["ground"],
            "Physics": {"MaxParticles": 150000, "VoxelSize": 1, "GridSize": vec((SIZE, 64, SIZE))},
            "RootEntities": entities,
        },
    }
