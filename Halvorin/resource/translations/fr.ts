<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Accepter et continuer</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Lancer automatiquement au démarrage</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Désactiver</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Emplacement d'installation</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Espace insuffisant sur votre disque local ! Veuillez libérer de l'espace disque et réessayer.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>Le disque n'existe pas. Veuillez sélectionner le bon disque.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Téléchargement et installation...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Échec du téléchargement. Veuillez vérifier vos paramètres réseau et réessayer.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Quitter</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>Le chemin sélectionné dépasse la limite de caractères. Veuillez choisir un autre emplacement d'installation.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>J'ai lu et j'accepte les </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>La dernière version du lanceur est déjà installée sur cet ordinateur. Voulez-vous l'ouvrir ?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Un lanceur existe déjà à cet emplacement. Veuillez choisir un autre chemin.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>Le jeu est déjà installé. Veuillez ne pas le réinstaller.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>Le programme d'installation a détecté que le logiciel à installer est en cours d'exécution ! Veuillez fermer le programme avant de procéder à l'installation.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Espace disponible : %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Espace requis : %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Personnaliser</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Sélectionner un dossier</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Fichiers locaux</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Choisir</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Lanceur Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Échec de l'installation. Votre antivirus a peut-être bloqué le processus. Veuillez le désactiver temporairement et réessayer.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Installation...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Installer</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Installation...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Installation terminée</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Le programme que vous essayez de mettre à jour est en cours d'exécution. Veuillez le fermer et réessayer.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>et la</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Politique de confidentialité</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>J'ai lu et j'accepte les</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Conditions d'utilisation</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Confirmer</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Notification</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Quitter l'installation ?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Ouvrir</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Ouvrir </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Veuillez lire les conditions et confirmer que vous les acceptez.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Réinstaller</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Activation...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Mettre à jour</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Mise à jour terminée</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Mise à jour...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Réinstaller</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Réessayer </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Sélectionnez un chemin d'installation</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>SALUT !</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Plus tard</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>Le programme d'installation a détecté que le logiciel à désinstaller est toujours en cours d'exécution ! Veuillez fermer le programme avant de procéder à la désinstallation.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Supprimer les ressources du jeu</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Supprimer les données utilisateur</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Conservez-le pour accéder rapidement à vos jeux et profiter des avantages exclusifs de la plateforme.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>À la prochaine !</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Désinstallation terminée</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Je n'ai même pas eu le temps de tout partager avec vous...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Merci pour les moments passés ensemble... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Désinstallation...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>Le programme que vous essayez de désinstaller est en cours d'exécution. Veuillez le fermer et réessayer.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Voulez-vous vraiment désinstaller %s ?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>DÉSINSTALLER</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Lanceur Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Lanceur Cindrath Bêta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Lanceur Cindrath (développement)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Lanceur Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Lanceur Orsand Bêta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Lanceur Orsand (développement)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Lanceur Orsand (Chine)</translation>
    </message>
</context>
</TS>
