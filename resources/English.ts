<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>main</name>
    <message>
        <source>登录</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Quit</translation>
    </message>
</context>
<context>
    <name>SettingWindow</name>
    <message>
        <source>Windows设置</source>
        <translation>Windows Settings</translation>
    </message>
    <message>
        <source>外观</source>
        <translation>Appearance</translation>
    </message>
    <message>
        <source>快捷键</source>
        <translation>Keybinds</translation>
    </message>
    <message>
        <source>我的账号</source>
        <translation>My Account</translation>
    </message>
    <message>
        <source>数据保存</source>
        <translation>Data Safe</translation>
    </message>
    <message>
        <source>更新日志</source>
        <translation>Change Log</translation>
    </message>
    <message>
        <source>登出</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>SettingRightLanguage</name>
    <message>
        <source>语言</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>选择一种语言</source>
        <translation>Select a language</translation>
    </message>
</context>
<context>
    <name>SettingRightTheme</name>
    <message>
        <source>1. 不但如此，就是在患难中，也是欢欢喜喜的。因为知道患难生忍耐，忍耐生老练，老练生盼望。

2. Not only so,but in the midst of trouble,and with joy.Because we know that suffering produces endurance,patience,character,sophisticated born hope。

3. 我决定永远不要有任何偏见，事实指向哪里，我就会乖乖地跟到哪里。

4. I decided to never to have any prejudice, facts point to where, where I would obediently follow.</source>
        <translation>1. Not only so,but in the midst of trouble,and with joy.Because we know that suffering produces endurance,patience,character,sophisticated born hope。

2. I decided to never to have any prejudice, facts point to where, where I would obediently follow.</translation>
    </message>
</context>
<context>
    <name>LoginWindowLoader</name>
    <message>
        <source>Hello,Friend</source>
        <translation>Hello,Friend</translation>
    </message>
    <message>
        <source>和我们一起开始旅程吧</source>
        <translation>Take a tour with us</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>很高兴再次见到您！</source>
        <translation>Nice to meet you!</translation>
    </message>
    <message>
        <source>忘记密码？验证码登录</source>
        <translation>Forget Password?Login width code</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>欢迎回来！</source>
        <translation>Welcome back!</translation>
    </message>
    <message>
        <source>注册</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>登录</source>
        <translation>Login</translation>
    </message>
    <message>
        <source>请输入密码</source>
        <translation>Please input the password</translation>
    </message>
    <message>
        <source>请输入手机号</source>
        <translation>Please input phone number</translation>
    </message>
</context>
<context>
    <name>LoginWithSms</name>
    <message>
        <source>60秒</source>
        <translation>60s</translation>
    </message>
    <message>
        <source>修改密码失败，请检查手机号或者验证码是否正确</source>
        <translation>Failed to change password, please check phone number or password</translation>
    </message>
    <message>
        <source>修改密码，验证码登录</source>
        <translation>Change password, Login with code</translation>
    </message>
    <message>
        <source>发送成功</source>
        <translation>Send successfully</translation>
    </message>
    <message>
        <source>发送验证码</source>
        <translation>Send SMS</translation>
    </message>
    <message>
        <source>已发送</source>
        <translation>Already Send</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>手机号不正确</source>
        <translation>Wrong phone number</translation>
    </message>
    <message>
        <source>新的密码</source>
        <translation>New password</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>请输入手机号</source>
        <translation>Please input the phone number</translation>
    </message>
    <message>
        <source>请输入新的密码</source>
        <translation>Please input new password</translation>
    </message>
    <message>
        <source>请输入验证码</source>
        <translation>Please input code</translation>
    </message>
    <message>
        <source>输入验证码</source>
        <translation>Input the code</translation>
    </message>
    <message>
        <source>返回</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>验证码登录</source>
        <translation>Code</translation>
    </message>
</context>
<context>
    <name>accountapi</name>
    <message>
        <source>获取验证码失败</source>
        <translation>Failed to get code</translation>
    </message>
    <message>
        <source>请求验证码太频繁，请稍后重试</source>
        <translation>Too frequently,please try again later</translation>
    </message>
</context>
<context>
    <name>LoginCreateAccount</name>
    <message>
        <source>创建</source>
        <translation>Create Account</translation>
    </message>
    <message>
        <source>创建一个账号</source>
        <translation>Create an account</translation>
    </message>
    <message>
        <source>密码</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>手机号</source>
        <translation>Phone</translation>
    </message>
    <message>
        <source>昵称</source>
        <translation>Nickname</translation>
    </message>
    <message>
        <source>显示</source>
        <translation>Show</translation>
    </message>
    <message>
        <source>验证码</source>
        <translation>Code</translation>
    </message>
</context>
</TS>
