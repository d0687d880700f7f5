<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>Global</name>
    <message>
        <source>AGREE_AND_CONTINUE</source>
        <translation>Aceitar e continuar</translation>
    </message>
    <message>
        <source>AUTO_RUN_AT_STARTUP</source>
        <translation>Executar automaticamente ao iniciar</translation>
    </message>
    <message>
        <source>CLOSE</source>
        <translation>Desativar</translation>
    </message>
    <message>
        <source>CURRENT_INSTALL_LOCATION</source>
        <translation>Local de instalação</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_ENOUGH</source>
        <translation>Não há espaço suficiente no seu disco local! Libere espaço em disco e tente novamente.</translation>
    </message>
    <message>
        <source>DISK_SPACE_NOT_EXIST</source>
        <translation>O disco não existe. Selecione o disco correto.</translation>
    </message>
    <message>
        <source>DOWNLOADING</source>
        <translation>Baixando e instalando...</translation>
    </message>
    <message>
        <source>DOWNLOAD_FAILED_TIPS</source>
        <translation>Falha no download. Verifique suas configurações de rede e tente novamente.</translation>
    </message>
    <message>
        <source>EXIT_INSTALL</source>
        <translation>Sair</translation>
    </message>
    <message>
        <source>GAME_INSTALL_PATH_TOO_LONG</source>
        <translation>O caminho selecionado excede o limite de caracteres. Escolha outro local de instalação.</translation>
    </message>
    <message>
        <source>HAS_READ_AND_AGREE</source>
        <translation>Li e concordo com os </translation>
    </message>
    <message>
        <source>HIGHER_VERSION_INSTALLED</source>
        <translation>A versão mais recente do inicializador já está instalada neste computador. Deseja abri-la?</translation>
    </message>
    <message>
        <source>INSTALLED_CHKDIR_TIP</source>
        <translation>Já existe um inicializador neste caminho. Escolha outro caminho.</translation>
    </message>
    <message>
        <source>INSTALL_CHKDIR_TIP</source>
        <translation>O jogo já está instalado. Não é necessário reinstalá-lo.</translation>
    </message>
    <message>
        <source>INSTALL_CHKRUN_OK</source>
        <translation>O instalador detectou que o software a ser instalado está em execução! Feche o programa antes de instalar.</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_AVAIL</source>
        <translation>Espaço disponível: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_DISK_REQUIRE</source>
        <translation>Espaço necessário: %s</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_INSTALL</source>
        <translation>Personalizar</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALFILE</source>
        <translation>Selecionar pasta</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_LOCALPATH</source>
        <translation>Arquivos locais</translation>
    </message>
    <message>
        <source>INSTALL_CUSTOM_SELECT</source>
        <translation>Escolher</translation>
    </message>
    <message>
        <source>INSTALL_DESCRIPTION</source>
        <translation>Inicializador Orsand</translation>
    </message>
    <message>
        <source>INSTALL_FAILED_TIPS</source>
        <translation>Falha na instalação. Seu antivírus pode ter bloqueado o processo. Desative-o temporariamente e tente novamente.</translation>
    </message>
    <message>
        <source>INSTALL_ING_TITLE</source>
        <translation>Instalando...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL</source>
        <translation>Instalar</translation>
    </message>
    <message>
        <source>INSTALL_INSTALLING</source>
        <translation>Instalando...</translation>
    </message>
    <message>
        <source>INSTALL_INSTALL_COMPLETE</source>
        <translation>Instalação concluída</translation>
    </message>
    <message>
        <source>INSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>O programa que você está tentando atualizar está em execução. Feche-o e tente novamente.</translation>
    </message>
    <message>
        <source>INSTALL_LIC_AND</source>
        <translation>e a</translation>
    </message>
    <message>
        <source>INSTALL_LIC_PRIVACY</source>
        <translation>Política de Privacidade</translation>
    </message>
    <message>
        <source>INSTALL_LIC_READ</source>
        <translation>Li e concordo com os</translation>
    </message>
    <message>
        <source>INSTALL_LIC_USER</source>
        <translation>Termos de Serviço</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CANCEL</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_CONFIRM</source>
        <translation>Confirmar</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_HINT</source>
        <translation>Aviso</translation>
    </message>
    <message>
        <source>INSTALL_MSGBOX_QUIT</source>
        <translation>Sair da instalação?</translation>
    </message>
    <message>
        <source>INSTALL_OPEN</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>INSTALL_OPEN_LAUNCHER</source>
        <translation> Abrir </translation>
    </message>
    <message>
        <source>INSTALL_PRIVACY_CHECKBOX_TIPS</source>
        <translation>Leia os termos e confirme que você concorda.</translation>
    </message>
    <message>
        <source>INSTALL_RECOVER</source>
        <translation>Reinstalar</translation>
    </message>
    <message>
        <source>INSTALL_RUN_LAUNCHER</source>
        <translation>Ativando...</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE</source>
        <translation>Atualizar</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADE_COMPLETE</source>
        <translation>Atualização concluída</translation>
    </message>
    <message>
        <source>INSTALL_UPGRADING</source>
        <translation>Atualizando...</translation>
    </message>
    <message>
        <source>KVQ_LAUNCHER_APP_NAME</source>
        <translation>Cindrath</translation>
    </message>
    <message>
        <source>REINSTALL</source>
        <translation>Reinstalar</translation>
    </message>
    <message>
        <source>RETRY</source>
        <translation> Tentar novamente </translation>
    </message>
    <message>
        <source>SELECT_INSTALL_PATH</source>
        <translation>Selecione um caminho de instalação</translation>
    </message>
    <message>
        <source>UNINSTALL_BYE</source>
        <translation>TCHAU!</translation>
    </message>
    <message>
        <source>UNINSTALL_CANCEL</source>
        <translation>Mais tarde</translation>
    </message>
    <message>
        <source>UNINSTALL_CHKRUN_OK</source>
        <translation>O instalador detectou que o software a ser desinstalado ainda está em execução! Feche o programa antes de desinstalar.</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_GAME</source>
        <translation>Excluir recursos do jogo</translation>
    </message>
    <message>
        <source>UNINSTALL_DELETE_USERDATA</source>
        <translation>Excluir dados do usuário</translation>
    </message>
    <message>
        <source>UNINSTALL_DESCRIPTION</source>
        <translation>Mantenha-o para acessar seus jogos rapidamente e aproveitar vantagens exclusivas da plataforma.</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_INFO</source>
        <translation>Até a próxima!</translation>
    </message>
    <message>
        <source>UNINSTALL_ED_TITLE</source>
        <translation>Desinstalação concluída</translation>
    </message>
    <message>
        <source>UNINSTALL_INFO</source>
        <translation>Não tive a chance de compartilhar tudo com você...</translation>
    </message>
    <message>
        <source>UNINSTALL_ING_INFO</source>
        <translation>Obrigado pelo tempo que passamos juntos... </translation>
    </message>
    <message>
        <source>UNINSTALL_ING_TITLE</source>
        <translation>Desinstalando...</translation>
    </message>
    <message>
        <source>UNINSTALL_LAUNCHER_PROGRESS_RUNNING</source>
        <translation>O programa que você está tentando desinstalar está em execução. Feche-o e tente novamente.</translation>
    </message>
    <message>
        <source>UNINSTALL_TITLE</source>
        <translation>Tem certeza de que deseja desinstalar %s?</translation>
    </message>
    <message>
        <source>UNINSTALL_UNINS</source>
        <translation>DESINSTALAR</translation>
    </message>
    <message>
        <source>Cindrath Launcher</source>
        <translation>Inicializador Cindrath</translation>
    </message>
    <message>
        <source>Cindrath Launcher Beta</source>
        <translation>Inicializador Cindrath Beta</translation>
    </message>
    <message>
        <source>Cindrath Launcher Dev</source>
        <translation>Inicializador Cindrath (desenvolvimento)</translation>
    </message>
    <message>
        <source>Orsand Launcher</source>
        <translation>Inicializador Orsand</translation>
    </message>
    <message>
        <source>Orsand Launcher Beta</source>
        <translation>Inicializador Orsand Beta</translation>
    </message>
    <message>
        <source>Orsand Launcher Dev</source>
        <translation>Inicializador Orsand (desenvolvimento)</translation>
    </message>
    <message>
        <source>Orsand Launcher CN</source>
        <translation>Inicializador Orsand (China)</translation>
    </message>
</context>
</TS>
